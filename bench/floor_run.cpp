#include "floor_run.h"

#include "platform/output_file.h"
#include "toolpath/generator.h"

namespace bench {

namespace {

class FileSink final : public toolpath::LineSink {
 public:
  explicit FileSink(platform::OutputFile& file) : file_(file) {}
  int send_line(const char* text, std::size_t length) override {
    return file_.write(text, length) ? 1 : -1;
  }

 private:
  platform::OutputFile& file_;
};

}  // namespace

bool floor_run(const toolpath::EnteredValues& values, const std::string& path) {
  platform::OutputFile file;
  if (!file.open(path)) return false;
  FileSink sink(file);
  if (!toolpath::generate_program(values, sink)) return false;
  return file.commit();
}

}  // namespace bench
