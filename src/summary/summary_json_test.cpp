/*
 * Pins the exact text of the JSON object: member order, decimals, nulls and file names. The first
 * two tests compare the whole object, so adding, moving or rounding a member differently breaks
 * them. The last one cuts out just the file part, and so does not depend on the figures.
 */
#include "summary/summary_json.h"

#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace summary {
namespace {

using test_support::known_file;

// The figures of the known file.
PrintFigures usual_figures() {
  // Some values carry more digits than the JSON shows, so that rounding is tested too: 42095.96
  // becomes 42096, 56258.5812 becomes 56258.6 and 69.7606 becomes 69.76.
  return {.lines = known_file().lines,
          .bytes = known_file().bytes,
          .seconds = 42095.96,
          .filament_mm = 23389.611,
          .filament_mm3 = 56258.5812,
          .filament_g = 69.7606,
          .extrudes = true,
          .box_min = {-71.0, -113.803, 0.0},
          .box_max = {70.962, 72.0, 169.302},
          .top_z = 169.302,
          .layers = 486,
          .start_z = 0.0,
          .object_height = 169.302};
}

TEST(SummaryJson, GivesEveryFigureOnOneLine) {
  EXPECT_EQ(summary_json(usual_figures(), "rodeza0.g"),
            "{\"file\":\"rodeza0.g\",\"lines\":" + std::to_string(known_file().lines) +
                ",\"bytes\":" + std::to_string(known_file().bytes) + ",\"estimated_seconds\":42096,"
            R"("filament_mm":23389.611,"filament_mm3":56258.6,"filament_g":69.76,)"
            R"("extruding_box_mm":{"min":{"x":-71.000,"y":-113.803,"z":0.000},)"
            R"("max":{"x":70.962,"y":72.000,"z":169.302}},"object_height_mm":169.302,)"
            R"("final_height_mm":169.302,"layers":486})");
}

TEST(SummaryJson, SaysNullForWhatIsNotThere) {
  // Default figures have extrudes false, hence the null box; the other numbers are still written,
  // as zeros with their usual decimals.
  EXPECT_EQ(summary_json(PrintFigures{}, std::nullopt),
            R"({"file":null,"lines":0,"bytes":0,"estimated_seconds":0,"filament_mm":0.000,)"
            R"("filament_mm3":0.0,"filament_g":0.00,"extruding_box_mm":null,)"
            R"("object_height_mm":0.000,"final_height_mm":0.000,"layers":0})");
}

// A name is whatever bytes the system took; the object parses whatever
// they are, and tells the bytes when they are not UTF-8.
TEST(SummaryJson, FileNamesStayValidJson) {
  // In the last case 0xE8 opens a three-byte sequence but an r follows, so it turns into U+FFFD
  // and the hexadecimal keeps the real byte, e8.
  struct Case {
    std::string name;
    const char* json;
  } cases[] = {
      {"sous/dossier/visi\xC3\xA8re.g", R"("sous/dossier/visi)" "\xC3\xA8" R"(re.g")"},
      {"a \"b\" \\ c", R"("a \"b\" \\ c")"},
      {"tab\tnew\nline\x01", R"("tab\tnew\nline\u0001")"},
      {"visi\xE8re.g", "\"visi\xEF\xBF\xBDre.g\",\"file_hex\":\"76697369e872652e67\""},
  };
  for (const Case& c : cases) {
    std::string json = summary_json(PrintFigures{}, c.name);
    std::string prefix = "{\"file\":";
    ASSERT_EQ(json.compare(0, prefix.size(), prefix), 0);
    // The slice ends where the lines member starts, so it takes in file_hex when there is one.
    EXPECT_EQ(json.substr(prefix.size(), json.find(",\"lines\"") - prefix.size()), c.json)
        << c.name;
  }
}

}  // namespace
}  // namespace summary
