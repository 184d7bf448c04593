#pragma once

#include <cstddef>
#include <string>

// The file layer under TextOutputFile. Every result is an error code in the numbering the
// message table speaks (0 for success), whatever the operating system underneath.
namespace orvandel::platform {

#ifdef _WIN32
using FileHandle = void*;
#else
using FileHandle = int;
#endif

struct CreateResult {
  FileHandle handle{};
  int code = 0;
};

// Creates or truncates the named file for writing; other programs may still read it.
CreateResult CreateFile(const std::string& name);
// Writes all bytes, continuing short writes.
int WriteFile(FileHandle handle, const char* data, std::size_t size);
// Makes the file executable where the file system knows such a thing and it is a regular file.
void MakeExecutable(FileHandle handle);
int CloseFile(FileHandle handle);

}  // namespace orvandel::platform
