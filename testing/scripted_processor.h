#pragma once
// A processor for tests, made of scripted CPUID leaves, counter readings and
// timer readings. Every call is logged, so a test can check the order of the
// probe's steps. Install it with ScopedProcessorBackend.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "lib/processor_probe.h"

// "cpuid 0x80000002": how the scripted processor logs a call with its argument.
inline std::string hexCall(const char* name, std::uint32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%s 0x%X", name, static_cast<unsigned>(value));
  return text;
}

// The little-endian 32-bit word at `offset` of `bytes`.
inline std::uint32_t wordAt(const std::string& bytes, std::size_t offset) {
  std::uint32_t word = 0;
  for (int index = 3; index >= 0; --index) {
    word = (word << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(index)]);
  }
  return word;
}

class ScriptedProcessor final : public ProcessorBackend {
 public:
  std::map<std::uint32_t, CpuidResult> leaves;  // a missing leaf answers zeros
  bool idFlagToggles = true;
  bool timeStampCounter = true;
  std::vector<std::uint32_t> counts{1000, 1000 + 480000000};
  std::vector<double> timer{100.0, 100.25};
  std::vector<std::string> calls;

  // Leaf 0: the highest standard leaf and 12 vendor bytes in EBX, EDX, ECX.
  void setVendor(std::uint32_t highestLeaf, const std::string& twelveBytes) {
    leaves[0] = CpuidResult{highestLeaf, wordAt(twelveBytes, 0), wordAt(twelveBytes, 8), wordAt(twelveBytes, 4)};
  }
  // Leaves 0x80000002 to 0x80000004: the text padded with zero bytes to 48.
  void setBrand(std::string text) {
    text.resize(48, '\0');
    for (std::uint32_t index = 0; index < 3; ++index) {
      const std::size_t at = index * 16;
      leaves[0x80000002 + index] =
          CpuidResult{wordAt(text, at), wordAt(text, at + 4), wordAt(text, at + 8), wordAt(text, at + 12)};
    }
  }

  bool hasTimeStampCounter() override {
    calls.push_back("has rdtsc");
    return timeStampCounter;
  }
  IdFlagReadings toggleIdFlag() override {
    calls.push_back("toggle id");
    const std::uint64_t flags = 0x202;
    return IdFlagReadings{flags, idFlagToggles ? flags ^ 0x200000 : flags};
  }
  CpuidResult cpuid(std::uint32_t leaf) override {
    calls.push_back(hexCall("cpuid", leaf));
    const auto found = leaves.find(leaf);
    return found == leaves.end() ? CpuidResult{0, 0, 0, 0} : found->second;
  }
  std::uint32_t readTimeStampCounter() override {
    calls.push_back("rdtsc");
    if (nextCount_ >= counts.size()) {
      ADD_FAILURE() << "more counter readings than scripted";
      return 0;
    }
    return counts[nextCount_++];
  }
  void setPriorityClass(std::uint32_t priorityClass) override { calls.push_back(hexCall("priority", priorityClass)); }
  double readTimer() override {
    calls.push_back("timer");
    if (nextTimer_ >= timer.size()) {
      // Ends the wait so a faulty loop fails instead of hanging.
      ADD_FAILURE() << "more timer readings than scripted";
      return std::numeric_limits<double>::max();
    }
    return timer[nextTimer_++];
  }

  bool called(const std::string& call) const {
    for (const std::string& made : calls) {
      if (made == call) return true;
    }
    return false;
  }

 private:
  std::size_t nextCount_ = 0;
  std::size_t nextTimer_ = 0;
};
