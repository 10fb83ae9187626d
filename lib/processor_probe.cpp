#include "lib/processor_probe.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "lib/clock.h"
#include "lib/processor_platform.h"

namespace {

constexpr double CLOCK_WAIT_SECONDS = 0.2;
// Counter ticks over the 0.2-second wait per 10 MHz.
constexpr std::int32_t TICKS_PER_10_MHZ = 2000000;

// The last four characters of the vendor texts, read from ECX of leaf 0.
constexpr std::uint32_t VENDOR_END_AMD = 0x444D4163;    // "cAMD"
constexpr std::uint32_t VENDOR_END_INTEL = 0x6C65746E;  // "ntel"

constexpr std::uint32_t LEAF_VENDOR = 0;
constexpr std::uint32_t LEAF_FEATURES = 1;
constexpr std::uint32_t LEAF_SERIAL = 3;
constexpr std::uint32_t LEAF_EXTENDED_MAX = 0x80000000;
constexpr std::uint32_t LEAF_EXTENDED_FEATURES = 0x80000001;
constexpr std::uint32_t LEAF_BRAND_FIRST = 0x80000002;

constexpr char NO_BRAND[] = "No CPU label";

std::uint8_t bit(std::uint32_t word, int index) { return static_cast<std::uint8_t>((word >> index) & 1u); }

void appendWord(std::string& bytes, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((word >> shift) & 0xFF);
}

// Copies `text` into a zero-filled field of `size` bytes, keeping the last one for the terminator.
void storeText(char* field, std::size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// The 12 bytes of EBX, EDX and ECX up to the first zero byte, without spaces at either end.
std::string vendorText(const CpuidResult& leaf0) {
  std::string bytes;
  appendWord(bytes, leaf0.ebx);
  appendWord(bytes, leaf0.edx);
  appendWord(bytes, leaf0.ecx);
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  const std::size_t first = bytes.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return bytes.substr(first, bytes.find_last_not_of(' ') - first + 1);
}

// The 48 bytes of the brand leaves, or "No CPU label" when the first of them is empty;
// without spaces at the start and without spaces and zero bytes at the end.
std::string brandText(ProcessorBackend& backend) {
  std::string bytes(NO_BRAND);
  bytes.resize(48, '\0');
  const CpuidResult first = backend.cpuid(LEAF_BRAND_FIRST);
  if (first.eax != 0) {
    bytes.clear();
    for (std::uint32_t leaf = LEAF_BRAND_FIRST; leaf < LEAF_BRAND_FIRST + 3; ++leaf) {
      const CpuidResult words = leaf == LEAF_BRAND_FIRST ? first : backend.cpuid(leaf);
      appendWord(bytes, words.eax);
      appendWord(bytes, words.ebx);
      appendWord(bytes, words.ecx);
      appendWord(bytes, words.edx);
    }
  }
  const std::size_t start = bytes.find_first_not_of(' ');
  if (start == std::string::npos) return std::string();
  const std::size_t end = bytes.find_last_not_of(std::string(" \0", 2));
  if (end == std::string::npos || end < start) return std::string();
  return bytes.substr(start, end - start + 1);
}

class RealProcessorBackend final : public ProcessorBackend {
 public:
  bool hasTimeStampCounter() override { return cpuHasTimeStampCounter(); }
  IdFlagReadings toggleIdFlag() override { return cpuToggleIdFlag(); }
  CpuidResult cpuid(std::uint32_t leaf) override { return cpuExecuteCpuid(leaf); }
  std::uint32_t readTimeStampCounter() override { return cpuReadTimeStampCounter(); }
  void setPriorityClass(std::uint32_t priorityClass) override { processSetPriorityClass(priorityClass); }
  double readTimer() override { return timerSeconds(); }
};

}  // namespace

std::int32_t cpuidAvailable() {
  const IdFlagReadings readings = processorBackend().toggleIdFlag();
  return readings.before != readings.after ? 1 : 0;
}

std::int32_t estimateClockMhz() {
  ProcessorBackend& backend = processorBackend();
  // Without a time-stamp counter (a processor other than x86, or one too old for
  // RDTSC) there is nothing to measure: the rate stays unknown, 0.
  if (!backend.hasTimeStampCounter()) return 0;

  backend.setPriorityClass(PRIORITY_CLASS_HIGH);
  backend.cpuid(LEAF_VENDOR);  // serialises the instruction stream before the count
  const std::uint32_t startCount = backend.readTimeStampCounter();

  double previous = backend.readTimer();
  double deadline = previous + CLOCK_WAIT_SECONDS;
  for (;;) {
    const double now = backend.readTimer();
    // The tick-count timer wraps to 0 after about 49.7 days; move the deadline
    // back with it so the wait stays 0.2 seconds instead of lasting until the
    // count comes round again.
    if (now < previous) deadline -= previous - now;
    previous = now;
    if (now > deadline) break;
  }

  backend.cpuid(LEAF_VENDOR);
  const std::uint32_t endCount = backend.readTimeStampCounter();
  // Modulo 2^32, taken as signed: 2^31 ticks or more come out negative.
  const auto difference = static_cast<std::int32_t>(endCount - startCount);
  const std::int32_t result = (difference / TICKS_PER_10_MHZ + 1) * 10;

  backend.setPriorityClass(PRIORITY_CLASS_NORMAL);
  return result;
}

ProcessorInfo probeProcessor() {
  ProcessorInfo info;
  std::memset(&info, 0, sizeof info);

  // Measured first, whether or not CPUID turns out to be there.
  info.clockMhz = estimateClockMhz();
  if (cpuidAvailable() != 1) return info;

  ProcessorBackend& backend = processorBackend();
  const CpuidResult leaf0 = backend.cpuid(LEAF_VENDOR);
  const std::uint32_t highestStandardLeaf = leaf0.eax;
  storeText(info.vendor, sizeof info.vendor, vendorText(leaf0));

  if (highestStandardLeaf > 0) {
    const CpuidResult leaf1 = backend.cpuid(LEAF_FEATURES);
    info.stepping = static_cast<std::uint8_t>(leaf1.eax & 0xF);
    info.model = static_cast<std::uint8_t>((leaf1.eax >> 4) & 0xF);
    info.family = static_cast<std::uint8_t>((leaf1.eax >> 8) & 0xF);
    info.hasMmx = bit(leaf1.edx, 23);
    if (info.hasMmx) info.hasSse = bit(leaf1.edx, 25);
    if (info.hasSse) info.hasSse2 = bit(leaf1.edx, 26);
  }
  if (!info.hasMmx) return info;

  const std::uint32_t vendorEnd = backend.cpuid(LEAF_VENDOR).ecx;
  const bool isAmd = vendorEnd == VENDOR_END_AMD;
  const bool isIntel = vendorEnd == VENDOR_END_INTEL;

  bool hasSerial = false;
  std::uint32_t signature = 0;
  bool hasBrand = false;
  if (isIntel) {
    const CpuidResult leaf1 = backend.cpuid(LEAF_FEATURES);
    info.hasSse3 = bit(leaf1.ecx, 0);
    info.hasVmx = bit(leaf1.ecx, 5);
    info.hasSsse3 = bit(leaf1.ecx, 9);
    hasSerial = bit(leaf1.edx, 18) != 0;
    signature = leaf1.eax;
    // Only the low four bits of the highest extended leaf count.
    const std::uint32_t extended = backend.cpuid(LEAF_EXTENDED_MAX).eax & 0xF;
    hasBrand = extended > 3;
    if (extended > 0) info.hasEm64t = bit(backend.cpuid(LEAF_EXTENDED_FEATURES).edx, 29);
  }
  if (isAmd) {
    const std::uint32_t extended = backend.cpuid(LEAF_EXTENDED_MAX).eax & 0xF;
    hasBrand = extended > 3;
    if (extended > 0) {
      const std::uint32_t edx = backend.cpuid(LEAF_EXTENDED_FEATURES).edx;
      info.hasMmxExt = bit(edx, 22);
      info.hasAmd64 = bit(edx, 29);
      info.has3dNowExt = bit(edx, 30);
      info.has3dNow = bit(edx, 31);
    }
  }

  if (hasSerial) {
    const CpuidResult leaf3 = backend.cpuid(LEAF_SERIAL);
    info.serialNumber[0] = signature;
    info.serialNumber[1] = leaf3.edx;
    info.serialNumber[2] = leaf3.ecx;
  }

  if (hasBrand) storeText(info.brand, sizeof info.brand, brandText(backend));
  return info;
}

ProcessorBackend& processorBackend() {
  ProcessorBackend* const installed = ProcessorBackendSlot::current();
  return installed ? *installed : realProcessorBackend();
}

ProcessorBackend& realProcessorBackend() {
  static RealProcessorBackend backend;
  return backend;
}
