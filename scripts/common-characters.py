#!/usr/bin/env python3
"""Writes core/text/common_characters.cpp: the characters that make up most of
what Chinese and Korean makers write, which tell their code pages apart
(core/text/code_page_detection.cpp).

- Simplified Chinese: the 1,000 most frequent characters of Unihan's
  kHanyuPinlu counts that GB2312 holds.
- Traditional Chinese: the characters Unihan's kFrequency puts in its classes
  1 to 3 that Big5 holds.
- Korean: the hangul syllables of the Korean message catalogs installed here
  (/usr/share/locale/ko), and those of words maps are named with.

Unihan comes with Debian's unicode-data package (15.0). The Korean list
depends on the catalogs installed, so the file is kept in the repository
rather than made at build time: run this again only to change the lists.

usage: scripts/common-characters.py > core/text/common_characters.cpp
"""
import bz2
import collections
import gettext
import glob
import re

UNIHAN = '/usr/share/unicode/'
# Syllables of map names a message catalog rarely holds.
MAP_WORD_SYLLABLES = '숲궁굴탑성집방역길산강섬문벽층관점섬굴곡늪'


def unihan(file_name, field):
    values = {}
    for line in bz2.open(UNIHAN + file_name, 'rt', encoding='utf-8'):
        if line.startswith('#') or not line.strip():
            continue
        code, name, value = line.rstrip('\n').split('\t')
        if name == field:
            values[chr(int(code[2:], 16))] = value
    return values


def encodable(character, codec):
    try:
        character.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


def simplified():
    counts = unihan('Unihan_Readings.txt.bz2', 'kHanyuPinlu')
    total = {c: sum(int(n) for n in re.findall(r'\((\d+)\)', v)) for c, v in counts.items()}
    ranked = sorted(total, key=lambda c: (-total[c], ord(c)))
    return [c for c in ranked if encodable(c, 'gb2312')][:1000]


def traditional():
    frequency = unihan('Unihan_DictionaryLikeData.txt.bz2', 'kFrequency')
    return [c for c, v in frequency.items() if v and int(v) <= 3 and encodable(c, 'big5')]


def hangul():
    found = set(MAP_WORD_SYLLABLES)
    for path in glob.glob('/usr/share/locale/ko/LC_MESSAGES/*.mo'):
        try:
            with open(path, 'rb') as catalog:
                texts = gettext.GNUTranslations(catalog)._catalog.values()
        except Exception:
            continue
        for text in texts:
            found.update(c for c in text if 0xAC00 <= ord(c) <= 0xD7A3)
    return [c for c in found if encodable(c, 'euc_kr')]


def literal(characters):
    ordered = sorted(set(characters))
    lines = []
    for at in range(0, len(ordered), 40):
        lines.append('    u"' + ''.join(ordered[at:at + 40]) + '"')
    return '\n'.join(lines), len(ordered)


def main():
    print('// Made by scripts/common-characters.py (see there for the sources); do not edit by hand.')
    print('')
    print('#include "core/text/common_characters.h"')
    print('')
    for name, characters, what in (
            ('COMMON_SIMPLIFIED_CHINESE', simplified(), 'the most frequent characters of Simplified Chinese'),
            ('COMMON_TRADITIONAL_CHINESE', traditional(), 'the most frequent characters of Traditional Chinese'),
            ('COMMON_HANGUL', hangul(), 'the hangul syllables Korean text is mostly made of')):
        text, count = literal(characters)
        print(f'// {count} characters: {what}, in the order of their values.')
        print(f'const char16_t {name}[] =')
        print(text + ';')
        print(f'const std::size_t {name}_COUNT = sizeof {name} / sizeof {name}[0] - 1;')
        print('')


main()
