/*
 * Runs the probe against scripted processors installed with ScopedProcessorBackend, then once
 * against the machine running the tests. Each scripted processor starts from processorWithVendor
 * with every feature bit set, so only the vendor and the highest leaves decide which fields get
 * filled. Expected records are built from zeroInfo and commonFields and compared as the text of
 * describe, so any differing byte, padding zeros included, shows in the failure. Order tests read
 * processor.calls, the list of backend calls in the order made, so they break whenever
 * probeProcessor or estimateClockMhz adds, drops or reorders a call.
 */
#include "lib/processor_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "testing/scripted_processor.h"

namespace {

// The bits the probe reads: leaf 1 EDX bits 23, 25, 26 and 18, and leaf 1 ECX bits 0, 5 and 9.
constexpr std::uint32_t MMX = 1u << 23;
constexpr std::uint32_t SSE = 1u << 25;
constexpr std::uint32_t SSE2 = 1u << 26;
constexpr std::uint32_t SERIAL = 1u << 18;
constexpr std::uint32_t SSE3 = 1u << 0;
constexpr std::uint32_t VMX = 1u << 5;
constexpr std::uint32_t SSSE3 = 1u << 9;
// Leaf 0x80000001 EDX: MMX extensions, 64-bit mode, extended 3DNow!, 3DNow!.
constexpr std::uint32_t EXTENDED_ALL = (1u << 22) | (1u << 29) | (1u << 30) | (1u << 31);

// The leading spaces are there to be stripped; the Intel test expects the brand without them.
const char INTEL_BRAND[] = "       Intel(R) Core(TM) i7-3770 CPU @ 3.40GHz";
const char AMD_BRAND[] = "AMD Athlon(tm) 64 X2 Dual Core Processor 4800+";

// Every feature bit set, so that the vendor alone decides what the probe takes.
ScriptedProcessor processorWithVendor(const std::string& vendor, std::uint32_t signature) {
  ScriptedProcessor processor;
  processor.setVendor(0xD, vendor);
  // Leaf 1 carries the signature in EAX and every feature bit the probe reads in ECX and EDX; the
  // probe does not read EBX.
  processor.leaves[1] = CpuidResult{signature, 0x00100800, SSE3 | VMX | SSSE3, MMX | SSE | SSE2 | SERIAL};
  // Distinct EDX and ECX values let the tests see that serialNumber[1] comes from EDX and
  // serialNumber[2] from ECX.
  processor.leaves[3] = CpuidResult{0, 0, 0x33334444, 0x11112222};
  // Low four bits 8, above 3, so the extended features and the brand leaves are both read.
  processor.leaves[0x80000000] = CpuidResult{0x80000008, 0, 0, 0};
  processor.leaves[0x80000001] = CpuidResult{0, 0, 0, EXTENDED_ALL};
  return processor;
}

ScriptedProcessor intelProcessor() {
  ScriptedProcessor processor = processorWithVendor("GenuineIntel", 0x000306A9);
  processor.setBrand(INTEL_BRAND);
  return processor;
}

ScriptedProcessor amdProcessor() {
  ScriptedProcessor processor = processorWithVendor("AuthenticAMD", 0x00020FB1);
  // A different highest extended leaf with the same low four bits (8), so AMD reaches the brand as
  // Intel does.
  processor.leaves[0x80000000].eax = 0x80000018;
  processor.setBrand(AMD_BRAND);
  return processor;
}

// The scope installs the processor for this one call and removes it on return; the record is
// returned by value.
ProcessorInfo runProbe(ScriptedProcessor& processor) {
  ScopedProcessorBackend scope(processor);
  return probeProcessor();
}

ProcessorInfo zeroInfo() {
  ProcessorInfo info;
  std::memset(&info, 0, sizeof info);
  return info;
}

// Unlike storeText it does not cut the text short; callers keep it within size - 1 bytes so the
// last byte stays zero.
void setText(char* field, std::size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size());
}

// Each byte prints as two hex digits and a space; digits holds those three characters and the
// terminator.
std::string hexBytes(const char* bytes, std::size_t size) {
  std::string text;
  char digits[4];
  for (std::size_t index = 0; index < size; ++index) {
    std::snprintf(digits, sizeof digits, "%02x ", static_cast<unsigned char>(bytes[index]));
    text += digits;
  }
  return text;
}

// Every field, texts in hex with all their bytes, so a whole record compares at once.
std::string describe(const ProcessorInfo& info) {
  // The unary plus promotes each uint8_t field to int so it prints as a number, not as a
  // character.
  std::ostringstream out;
  out << "vendor " << hexBytes(info.vendor, sizeof info.vendor) << "\n"
      << "family " << +info.family << " model " << +info.model << " stepping " << +info.stepping << "\n"
      << "mmx " << +info.hasMmx << " mmxExt " << +info.hasMmxExt << " sse " << +info.hasSse << " sse2 "
      << +info.hasSse2 << " reserved " << +info.reservedFlag << " sse3 " << +info.hasSse3 << " ssse3 "
      << +info.hasSsse3 << " vmx " << +info.hasVmx << "\n"
      << std::hex << "serial " << info.serialNumber[0] << " " << info.serialNumber[1] << " "
      << info.serialNumber[2] << std::dec << "\n"
      << "em64t " << +info.hasEm64t << " amd64 " << +info.hasAmd64 << " 3dnow " << +info.has3dNow
      << " 3dnowExt " << +info.has3dNowExt << "\n"
      << "brand " << hexBytes(info.brand, sizeof info.brand) << "\n"
      << "clockMhz " << info.clockMhz << "\n";
  return out.str();
}

// What the probe finds on a processor with MMX, SSE and SSE2 and the given leaf 1 EAX.
ProcessorInfo commonFields(const std::string& vendor, std::uint32_t signature) {
  // For 0x000306A9 this gives stepping 9, model 0xA and family 6; the higher bits are dropped, as
  // in the probe.
  ProcessorInfo info = zeroInfo();
  setText(info.vendor, sizeof info.vendor, vendor);
  info.stepping = static_cast<std::uint8_t>(signature & 0xF);
  info.model = static_cast<std::uint8_t>((signature >> 4) & 0xF);
  info.family = static_cast<std::uint8_t>((signature >> 8) & 0xF);
  info.hasMmx = 1;
  info.hasSse = 1;
  info.hasSse2 = 1;
  // The clock expected from the scripted processor, as in the first ClockEstimate case: 480000000
  // ticks / 2000000 = 240, (240 + 1) * 10 = 2410.
  info.clockMhz = 2410;
  return info;
}

TEST(ProcessorProbe, AnIntelProcessorGetsTheCommonAndTheIntelFields) {
  ScriptedProcessor processor = intelProcessor();

  ProcessorInfo expected = commonFields("GenuineIntel", 0x000306A9);
  expected.hasSse3 = 1;
  expected.hasSsse3 = 1;
  expected.hasVmx = 1;
  // The first word of the serial number is the leaf 1 signature, not a word of leaf 3.
  expected.serialNumber[0] = 0x000306A9;
  expected.serialNumber[1] = 0x11112222;
  expected.serialNumber[2] = 0x33334444;
  expected.hasEm64t = 1;
  setText(expected.brand, sizeof expected.brand, "Intel(R) Core(TM) i7-3770 CPU @ 3.40GHz");
  EXPECT_EQ(describe(expected), describe(runProbe(processor)));
}

TEST(ProcessorProbe, AnAmdProcessorGetsTheCommonAndTheAmdFields) {
  ScriptedProcessor processor = amdProcessor();

  ProcessorInfo expected = commonFields("AuthenticAMD", 0x00020FB1);
  expected.hasMmxExt = 1;
  expected.hasAmd64 = 1;
  expected.has3dNow = 1;
  expected.has3dNowExt = 1;
  setText(expected.brand, sizeof expected.brand, AMD_BRAND);
  EXPECT_EQ(describe(expected), describe(runProbe(processor)));
  // The AMD processor has the SERIAL bit set in leaf 1, but only the Intel branch looks at it.
  EXPECT_FALSE(processor.called("cpuid 0x3")) << "no serial number for AMD, whatever leaf 1 says";
}

TEST(ProcessorProbe, AnyOtherVendorGetsOnlyTheCommonFields) {
  // "GenuineIotel" ends in "otel" and fails the comparison of the last four characters; the other
  // vendors end in neither "ntel" nor "cAMD".
  for (const char* vendor : {"CentaurHauls", "CyrixInstead", "HygonGenuine", "GenuineIotel"}) {
    SCOPED_TRACE(vendor);
    ScriptedProcessor processor = processorWithVendor(vendor, 0x000006F2);
    processor.setBrand("Some Processor");

    EXPECT_EQ(describe(commonFields(vendor, 0x000006F2)), describe(runProbe(processor)));
    // Neither branch runs for these vendors, so the extended leaves are never queried and no brand
    // is read.
    EXPECT_FALSE(processor.called("cpuid 0x80000000"));
  }
}

// The vendor branch compares ECX of leaf 0 only, so any first eight characters pass and
// "GenuineIntex" fails on its last character.
TEST(ProcessorProbe, TheVendorTestLooksAtTheLastFourCharactersAlone) {
  struct Case {
    const char* vendor;
    std::uint8_t intelField;  // hasSse3, set on the Intel branch only
    std::uint8_t amdField;    // hasAmd64, set on the AMD branch only
  };
  const Case cases[] = {
      {"GenuineIntel", 1, 0},
      {"XXXXXXXXntel", 1, 0},
      {"AuthenticAMD", 0, 1},
      {"xxxxxxxxcAMD", 0, 1},
      {"GenuineIntex", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vendor);
    ScriptedProcessor processor = processorWithVendor(c.vendor, 0x00000611);
    const ProcessorInfo info = runProbe(processor);
    // The vendor field holds all twelve characters as given, then a zero byte, whatever branch is
    // taken.
    EXPECT_EQ(hexBytes(c.vendor, 12) + "00 ", hexBytes(info.vendor, sizeof info.vendor));
    EXPECT_EQ(c.intelField, info.hasSse3);
    EXPECT_EQ(c.amdField, info.hasAmd64);
  }
}

// The text is cut at the first zero byte before spaces are trimmed: "  ABC\0DEFGHI" becomes "
// ABC" and then "ABC".
TEST(ProcessorProbe, TheVendorTextLosesSpacesAtBothEndsAndStopsAtAZeroByte) {
  struct Case {
    std::string bytes;  // the 12 bytes of EBX, EDX, ECX
    std::string vendor;
  };
  const Case cases[] = {
      {"VIA VIA VIA ", "VIA VIA VIA"},
      {"  Genuine  X", "Genuine  X"},
      {std::string("  ABC\0DEFGHI", 12), "ABC"},
      {std::string("ABC\0\0\0\0\0\0\0\0\0", 12), "ABC"},
      {"            ", ""},
      {std::string(12, '\0'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hexBytes(c.bytes.data(), c.bytes.size()));
    ScriptedProcessor processor;
    processor.setVendor(0, c.bytes);
    const ProcessorInfo info = runProbe(processor);

    char expected[13];
    setText(expected, sizeof expected, c.vendor);
    EXPECT_EQ(hexBytes(expected, sizeof expected), hexBytes(info.vendor, sizeof info.vendor));
  }
}

// With leaf 0 EAX at 0 leaf 1 is never read, hasMmx stays 0 and the probe returns before the
// vendor branches.
TEST(ProcessorProbe, AHighestStandardLeafOfZeroYieldsOnlyTheVendorAndTheClock) {
  ScriptedProcessor processor = intelProcessor();
  processor.leaves[0].eax = 0;

  ProcessorInfo expected = zeroInfo();
  setText(expected.vendor, sizeof expected.vendor, "GenuineIntel");
  expected.clockMhz = 2410;
  EXPECT_EQ(describe(expected), describe(runProbe(processor)));
  EXPECT_FALSE(processor.called("cpuid 0x1"));
}

// Family, model and stepping are still taken from leaf 1; without the MMX bit the SSE bits are not
// looked at.
TEST(ProcessorProbe, WithoutMmxItStopsAfterTheFamilyAndIgnoresTheSseBits) {
  ScriptedProcessor processor = intelProcessor();
  processor.leaves[1].edx = SSE | SSE2 | SERIAL;

  ProcessorInfo expected = commonFields("GenuineIntel", 0x000306A9);
  expected.hasMmx = 0;
  expected.hasSse = 0;
  expected.hasSse2 = 0;
  EXPECT_EQ(describe(expected), describe(runProbe(processor)));
  // Returning right after leaf 1 leaves it as the last call: no second leaf 0 read and no serial
  // number.
  EXPECT_EQ(hexCall("cpuid", 1), processor.calls.back());
}

// SSE2 is read only when SSE is set, just as SSE is read only when MMX is set.
TEST(ProcessorProbe, Sse2CountsOnlyWithSse) {
  ScriptedProcessor processor = intelProcessor();
  processor.leaves[1].edx = MMX | SSE2;

  const ProcessorInfo info = runProbe(processor);
  EXPECT_EQ(1, info.hasMmx);
  EXPECT_EQ(0, info.hasSse);
  EXPECT_EQ(0, info.hasSse2);
}

TEST(ProcessorProbe, TheSerialNumberIsReadOnlyWhenAnnounced) {
  ScriptedProcessor withoutSerial = intelProcessor();
  withoutSerial.leaves[1].edx &= ~SERIAL;
  ProcessorInfo info = runProbe(withoutSerial);
  EXPECT_EQ(0u, info.serialNumber[0]);
  EXPECT_EQ(0u, info.serialNumber[1]);
  EXPECT_EQ(0u, info.serialNumber[2]);
  EXPECT_FALSE(withoutSerial.called("cpuid 0x3"));

  ScriptedProcessor withSerial = intelProcessor();
  info = runProbe(withSerial);
  EXPECT_EQ(0x000306A9u, info.serialNumber[0]);  // the leaf 1 signature
  EXPECT_EQ(0x11112222u, info.serialNumber[1]);  // leaf 3 EDX
  EXPECT_EQ(0x33334444u, info.serialNumber[2]);  // leaf 3 ECX
}

TEST(ProcessorProbe, OnlyTheLowFourBitsOfTheHighestExtendedLeafCount) {
  struct Case {
    std::uint32_t highestExtendedLeaf;
    bool hasBrand;
    bool readsExtendedFeatures;
  };
  // Only the low four bits count: 0x80000010 gives 0 and reads nothing, 0x80000013 gives 3 and
  // reads features but no brand, 0x8000001F gives 0xF and reads both.
  const Case cases[] = {
      {0x80000004, true, true},   {0x80000008, true, true},   {0x80000018, true, true},
      {0x80000003, false, true},  {0x80000001, false, true},  {0x80000000, false, false},
      {0x80000010, false, false}, {0x80000013, false, true},  {0x8000001F, true, true},
  };
  for (const bool intel : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (intel ? "Intel " : "AMD ") << std::hex << c.highestExtendedLeaf);
      ScriptedProcessor processor = intel ? intelProcessor() : amdProcessor();
      processor.leaves[0x80000000].eax = c.highestExtendedLeaf;
      const ProcessorInfo info = runProbe(processor);

      EXPECT_EQ(c.hasBrand, info.brand[0] != '\0');
      EXPECT_EQ(c.hasBrand, processor.called("cpuid 0x80000002"));
      EXPECT_EQ(c.readsExtendedFeatures, processor.called("cpuid 0x80000001"));
      // With every extended feature bit set, the 64-bit flag is 1 exactly when leaf 0x80000001 was
      // read.
      EXPECT_EQ(c.readsExtendedFeatures ? 1 : 0, intel ? info.hasEm64t : info.hasAmd64);
    }
  }
}

TEST(ProcessorProbe, AnEmptyFirstBrandLeafGivesNoCpuLabel) {
  for (const bool intel : {true, false}) {
    SCOPED_TRACE(intel ? "Intel" : "AMD");
    ScriptedProcessor processor = intel ? intelProcessor() : amdProcessor();
    // A zero EAX in the first brand leaf makes brandText keep the "No CPU label" text and skip the
    // other two leaves.
    processor.leaves[0x80000002].eax = 0;
    const ProcessorInfo info = runProbe(processor);

    char expected[49];
    setText(expected, sizeof expected, "No CPU label");
    EXPECT_EQ(hexBytes(expected, sizeof expected), hexBytes(info.brand, sizeof info.brand));
    EXPECT_FALSE(processor.called("cpuid 0x80000003"));
  }
}

TEST(ProcessorProbe, TheBrandTextLosesLeadingSpacesAndTrailingSpacesAndZeros) {
  struct Case {
    std::string bytes;  // up to 48, padded with zero bytes
    std::string brand;
  };
  // "Brand  \0 \0 " loses the trailing spaces and zeros mixed together; spaces inside the text
  // stay; 48 letters fill the field up to its final zero byte.
  const Case cases[] = {
      {"      Intel(R) Pentium(R) 4 CPU 3.00GHz", "Intel(R) Pentium(R) 4 CPU 3.00GHz"},
      {"AMD Athlon(tm)", "AMD Athlon(tm)"},
      {"AMD Athlon(tm)      ", "AMD Athlon(tm)"},
      {std::string("Brand  \0 \0 ", 11), "Brand"},
      {"  two  spaces  inside  ", "two  spaces  inside"},
      {std::string(48, 'B'), std::string(48, 'B')},
      {"                                                ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.brand);
    ScriptedProcessor processor = intelProcessor();
    processor.setBrand(c.bytes);
    const ProcessorInfo info = runProbe(processor);

    char expected[49];
    setText(expected, sizeof expected, c.brand);
    EXPECT_EQ(hexBytes(expected, sizeof expected), hexBytes(info.brand, sizeof info.brand));
  }
}

TEST(ProcessorProbe, WithoutCpuidOnlyTheClockIsMeasured) {
  ScriptedProcessor processor = intelProcessor();
  // With the ID bit not changing, cpuidAvailable returns 0 and the probe returns with only the
  // clock measured.
  processor.idFlagToggles = false;

  ProcessorInfo expected = zeroInfo();
  expected.clockMhz = 2410;
  EXPECT_EQ(describe(expected), describe(runProbe(processor)));
  EXPECT_EQ("toggle id", processor.calls.back());
}

TEST(ProcessorProbe, TheClockIsMeasuredBeforeTheAvailabilityTest) {
  ScriptedProcessor processor = intelProcessor();
  runProbe(processor);

  // The first eleven calls: ten measure the clock and test the ID bit, the eleventh is the first
  // leaf 0 read. Only two timer reads appear because the scripted timer's second reading is
  // already past the deadline.
  const std::vector<std::string> start(processor.calls.begin(), processor.calls.begin() + 11);
  const std::vector<std::string> expected{
      "has rdtsc", "priority 0x80", "cpuid 0x0", "rdtsc",     "timer",    "timer",
      "cpuid 0x0", "rdtsc",         "priority 0x20", "toggle id", "cpuid 0x0",
  };
  EXPECT_EQ(expected, start);
}

TEST(ProcessorProbe, AnIntelProbeExecutesTheLeavesInOrder) {
  ScriptedProcessor processor = intelProcessor();
  runProbe(processor);

  // Leaf 0 and leaf 1 appear twice: leaf 0 is read again for the vendor comparison, and the Intel
  // branch reads leaf 1 again for its own bits.
  const std::vector<std::string> leaves(processor.calls.begin() + 10, processor.calls.end());
  const std::vector<std::string> expected{
      "cpuid 0x0",        "cpuid 0x1",        "cpuid 0x0",        "cpuid 0x1",        "cpuid 0x80000000",
      "cpuid 0x80000001", "cpuid 0x3",        "cpuid 0x80000002", "cpuid 0x80000003", "cpuid 0x80000004",
  };
  EXPECT_EQ(expected, leaves);
}

TEST(ProcessorProbe, TheReservedFlagStaysZero) {
  ScriptedProcessor processors[] = {intelProcessor(), amdProcessor(), processorWithVendor("CentaurHauls", 0x6F2)};
  for (ScriptedProcessor& processor : processors) {
    // Every bit set, on three vendors: the probe has no path that writes reservedFlag.
    processor.leaves[1].edx = 0xFFFFFFFF;
    processor.leaves[1].ecx = 0xFFFFFFFF;
    processor.leaves[0x80000001] = CpuidResult{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    EXPECT_EQ(0, runProbe(processor).reservedFlag);
  }
}

TEST(ClockEstimate, TurnsCounterTicksOverTheWaitIntoTensOfMegahertz) {
  struct Case {
    std::uint32_t start;
    std::uint32_t end;
    std::int32_t mhz;
  };
  // Worked cases: 0x7FFFFFFF is 2147483647 ticks, / 2000000 = 1073, +1, *10 = 10740; 0x80000000 as
  // int32 is -2147483648, / 2000000 truncates to -1073, +1 gives -1072, so -10720; -2000000 gives
  // -1 + 1 = 0.
  const Case cases[] = {
      {0, 480000000, 2410},
      {0, 479999999, 2400},
      {1000, 1000 + 480000000, 2410},
      {0xF0000000, 0xF0000000u + 480000000u, 2410},  // the low 32 bits wrap during the wait
      {0, 0, 10},
      {0, 1999999, 10},
      {0, 2000000, 20},
      {0, 0x7FFFFFFF, 10740},
      // 2^31 ticks or more come out negative; the division truncates toward zero.
      {0, 0x80000000u, -10720},
      {0, 0xFFFFFFFFu, 10},          // -1 tick: the quotient truncates to 0
      {0, 0u - 1999999u, 10},
      {0, 0u - 2000000u, 0},
      {0, 0u - 4000000u, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
    ScriptedProcessor processor;
    // The first value is the counter read before the wait, the second the one read after it.
    processor.counts = {c.start, c.end};
    ScopedProcessorBackend scope(processor);
    EXPECT_EQ(c.mhz, estimateClockMhz());
  }
}

TEST(ClockEstimate, RaisesThePriorityAroundTheMeasurementAndSetsItToNormalAfter) {
  ScriptedProcessor processor;
  // The deadline is 5.2; 5.1 and 5.15 keep waiting and 5.3 ends it, four timer reads in all
  // between the two counter reads.
  processor.timer = {5.0, 5.1, 5.15, 5.3};
  ScopedProcessorBackend scope(processor);
  estimateClockMhz();

  const std::vector<std::string> expected{
      "has rdtsc", "priority 0x80", "cpuid 0x0", "rdtsc",         "timer", "timer",
      "timer",     "timer",         "cpuid 0x0", "rdtsc",          "priority 0x20",
  };
  EXPECT_EQ(expected, processor.calls);
}

TEST(ClockEstimate, AReadingEqualToTheDeadlineKeepsWaiting) {
  ScriptedProcessor processor;
  const double start = 7.0;
  const double deadline = start + 0.2;
  // The loop leaves only when a reading is strictly greater than the deadline; nextafter gives the
  // smallest double above it.
  processor.timer = {start, deadline, deadline, std::nextafter(deadline, 10.0)};
  ScopedProcessorBackend scope(processor);
  estimateClockMhz();

  int timerReads = 0;
  for (const std::string& call : processor.calls) timerReads += call == "timer" ? 1 : 0;
  EXPECT_EQ(4, timerReads);
}

TEST(ClockEstimate, AWrappingTickCountEndsTheWaitAfterTheSameSpan) {
  ScriptedProcessor processor;
  // The tick-count timer comes round to 0 just after 4294967.295 seconds.
  processor.timer = {4294967.2, 4294967.29, 0.01, 0.05, 0.2};
  ScopedProcessorBackend scope(processor);
  estimateClockMhz();

  EXPECT_EQ(5, std::count(processor.calls.begin(), processor.calls.end(), std::string("timer")));
  EXPECT_EQ("priority 0x20", processor.calls.back());
}

TEST(ClockEstimate, WithoutATimeStampCounterTheRateIsUnknownAndNothingWaits) {
  ScriptedProcessor processor;
  processor.timeStampCounter = false;
  ScopedProcessorBackend scope(processor);

  EXPECT_EQ(0, estimateClockMhz());
  // Returning at once leaves the priority class untouched and the counter and timer unread.
  EXPECT_EQ(std::vector<std::string>{"has rdtsc"}, processor.calls);
}

TEST(CpuidAvailability, FollowsWhetherTheIdBitChanges) {
  for (const bool toggles : {true, false}) {
    ScriptedProcessor processor;
    processor.idFlagToggles = toggles;
    ScopedProcessorBackend scope(processor);
    EXPECT_EQ(toggles ? 1 : 0, cpuidAvailable());
  }
}

#if defined(__linux__)
// The value of the first vendor_id line of /proc/cpuinfo, after the colon and any spaces or tabs;
// "" when there is no such line or no colon.
std::string machineVendor() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("vendor_id", 0) == 0) {
      const std::size_t colon = line.find(':');
      return colon == std::string::npos ? std::string() : line.substr(line.find_first_not_of(" \t", colon + 1));
    }
  }
  return std::string();
}
#endif

TEST(RealProcessor, ProbesThisMachine) {
#if !defined(_WIN32)
  // Read before the probe so the end of the test can check that the probe's priority changes leave
  // it as it was.
  const int nicenessBefore = getpriority(PRIO_PROCESS, 0);
#endif
  const ProcessorInfo info = probeProcessor();
  std::cout << "vendor \"" << info.vendor << "\", family " << +info.family << ", model " << +info.model
            << ", stepping " << +info.stepping << ", brand \"" << info.brand << "\", clock " << info.clockMhz
            << " MHz\nmmx " << +info.hasMmx << " sse " << +info.hasSse << " sse2 " << +info.hasSse2 << " sse3 "
            << +info.hasSse3 << " ssse3 " << +info.hasSsse3 << " vmx " << +info.hasVmx << " em64t "
            << +info.hasEm64t << " amd64 " << +info.hasAmd64 << " mmxExt " << +info.hasMmxExt << " 3dnow "
            << +info.has3dNow << " 3dnowExt " << +info.has3dNowExt << std::hex << "\nserial "
            << info.serialNumber[0] << " " << info.serialNumber[1] << " " << info.serialNumber[2] << std::dec
            << "\n";

  EXPECT_EQ(0, info.reservedFlag);
  // The final byte of each text field is the terminator the probe always leaves, whatever the
  // processor reports.
  EXPECT_EQ('\0', info.vendor[12]);
  EXPECT_EQ('\0', info.brand[48]);
#if defined(__i386__) || defined(__x86_64__)
  EXPECT_EQ(1, cpuidAvailable());
  EXPECT_NE(0, info.family);
  EXPECT_EQ(1, info.hasMmx);
  // Loose bounds: the estimate is whole tens of MHz from a wait of about 0.2 seconds, so only a
  // plausible range is checked.
  EXPECT_GE(info.clockMhz, 100);
  EXPECT_LE(info.clockMhz, 20000);
#if defined(__linux__)
  EXPECT_EQ(machineVendor(), std::string(info.vendor));
#endif
#else
  // Elsewhere the real backend has no time-stamp counter and no ID bit, so the record stays zero
  // apart from what a probe without CPUID leaves.
  EXPECT_EQ(0, cpuidAvailable());
  EXPECT_EQ(0, info.clockMhz);
  EXPECT_EQ('\0', info.vendor[0]);
#endif
#if !defined(_WIN32)
  // Back to normal; from another niceness only a privileged process may return to 0.
  if (nicenessBefore == 0) {
    EXPECT_EQ(0, getpriority(PRIO_PROCESS, 0));
  }
#endif
}

}  // namespace
