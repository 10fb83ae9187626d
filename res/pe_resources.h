#pragma once
// Reads the resources and the imported DLL names back out of a PE image (a
// Windows .exe or .dll held in memory). Portable C++: it works on the bytes
// only, so the checks of the built program run the same on any host.

#include <cstdint>
#include <string>
#include <vector>

// One leaf of the resource tree: type / name / language.
struct PeResource {
  std::uint16_t typeId;        // numeric type, 0 when the type is named
  std::u16string typeName;     // the type's name when it has one
  std::uint16_t nameId;        // numeric name, 0 when the resource is named
  std::u16string name;         // the resource's name when it has one
  std::uint16_t language;      // language identifier, e.g. 0x0C07
  std::uint32_t codePage;      // as recorded in the data entry
  std::string data;            // the resource's bytes
};

// Appends every resource of `image` to `resources` in directory order.
// Returns false, with `error` set, when the image or its resource tree is
// malformed (nothing is read outside the image).
bool peReadResources(const std::string& image, std::vector<PeResource>& resources, std::string& error);

// Appends the names of the DLLs the image imports, in import-table order.
bool peReadImportedDlls(const std::string& image, std::vector<std::string>& dlls, std::string& error);
