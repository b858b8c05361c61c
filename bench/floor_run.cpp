/*
 * Generates the program on the calling thread, each piece of text going straight to the file; a
 * failed write returns -1 to the generator, and only complete output is committed.
 */
#include "floor_run.h"

#include "platform/files/output_file.h"
#include "toolpath/generator.h"
#include "toolpath/line_sink.h"

namespace bench {

bool floor_run(const toolpath::EnteredValues& values, const std::string& path) {
  platform::OutputFile file;
  if (!file.open(path)) return false;
  toolpath::CallSink sink([&file](const char* text, std::size_t length) {
    return file.write(text, length) ? 1 : -1;
  });
  if (!toolpath::generate_program(values, sink)) return false;
  return file.commit();
}

}  // namespace bench
