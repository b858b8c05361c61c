/*
 * Opens a file through platform::InputFile, turns away anything but a regular file, and moves the
 * open InputFile into the SourceFile that later serves its size and reads.
 */
#include "upload/source_file.h"

#include "upload/file_refusals.h"

namespace upload {

bool SourceFile::read(char* into, std::size_t most, std::size_t& got, std::string& error) {
  if (file_.read(into, most, got, error)) return true;
  error = "lecture impossible: " + error;
  return false;
}

std::unique_ptr<SourceFile> open_source_file(const std::string& path, std::string& error) {
  platform::InputFile file;
  if (!file.open(path, {}, error)) return nullptr;
  if (file.facts().kind != platform::FileKind::regular) {
    error = not_a_regular_file;
    return nullptr;
  }
  return std::make_unique<SourceFile>(std::move(file));
}

}  // namespace upload
