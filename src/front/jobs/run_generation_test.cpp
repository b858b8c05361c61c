// The whole generation into a file, as the sending asks for it: the digest
// computed as the lines were written is the file's.

#include "front/jobs/run_generation.h"

#include <gtest/gtest.h>

#include "sha256.h"
#include "test_support.h"

namespace front {
namespace {

class Silent final : public GenerationView {};

TEST(RunGeneration, TheDigestComputedWhileWritingIsTheKnownFiles) {
  test_support::TempDir dir;
  toolpath::EnteredValues values;
  toolpath::set_field_text(values.calibration, "0");
  toolpath::set_field_text(values.temperature, "200");
  toolpath::set_field_text(values.speed, "230");
  Silent view;
  GenerationOptions options;
  options.digest = true;
  GenerationResult result = run_generation(values, {dir.file("rodeza0.g")}, view, options);
  ASSERT_EQ(result.outcome, GenerationOutcome::written) << result.detail;
  EXPECT_EQ(result.sha256_hex, test_support::known_file().sha256);
  // And of the bytes on the disk, which are the ones sent.
  std::string written = test_support::read_file(dir.file("rodeza0.g"));
  test_support::Sha256 on_disk;
  on_disk.update(written.data(), written.size());
  EXPECT_EQ(on_disk.hex_digest(), result.sha256_hex) << written.size() << " bytes";

  // Not asked for, it is not computed.
  GenerationResult plain = run_generation(values, {dir.file("other.g")}, view);
  EXPECT_EQ(plain.outcome, GenerationOutcome::written);
  EXPECT_EQ(plain.sha256_hex, "");
}

}  // namespace
}  // namespace front
