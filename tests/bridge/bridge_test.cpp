// Page requests through a real web view: the wire form, the key, the file service's path check
// and operations, the save dialog's grant, and the window-colour command.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include "../assets/test_table.h"
#include "bridge/page_calls.h"
#include "driver/test_files.h"
#include "harness/host_harness.h"
#include "platform/gtk/backend_gtk.h"

namespace qs {
namespace {

using testing::read_text;

namespace fs = std::filesystem;
using nlohmann::json;

// A one-file table with a bare start page, built once for the process so that every harness in
// this file can point at it.
const assets::testing::TestTable& blank_page() {
  static const assets::testing::TestTable table(std::vector<assets::testing::TestTable::File>{
      {"/index.html", "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>test</body></html>", {}}});
  return table;
}

using testing::call;
using testing::raw_write;


class Bridge : public ::testing::Test {
 protected:
  // One harness serves a whole suite, so files under app_data carry over from test to test; that
  // is why several tests clear the folder or recreate it first.
  static void SetUpTestSuite() { host = new testing::HostHarness({&blank_page().table(), {}}); }
  static void TearDownTestSuite() {
    delete host;
    host = nullptr;
  }
  // Evaluates the script in the page and returns its JSON result; scripts from call and raw_write
  // answer either {ok, value} or {ok, error}.
  static json run(const std::string& script) { return host->eval(script); }
  static testing::HostHarness* host;
};
testing::HostHarness* Bridge::host = nullptr;

// baseDir 14 resolves under host->app_data(), as the mkdir test's directory check shows; the
// refusals table shows baseDir 6 lands outside the scope.
const char* kRead = R"({ path: "quillstreak/settings.json", options: { baseDir: 14 } })";
// The same folder with recursive set; mkdir is expected to succeed whether the folder exists or
// not.
const char* kMkdir = R"({ path: "quillstreak", options: { baseDir: 14, recursive: true } })";

TEST_F(Bridge, FirstReadFailsThenSucceedsAfterAWrite) {
  // Removing the data folder first means the first read has nothing to find, and its error must
  // name the file.
  fs::remove_all(host->app_data());
  const json missing = run(call("plugin:fs|read_text_file", kRead));
  EXPECT_EQ(missing["ok"], false);
  EXPECT_NE(missing["error"].get<std::string>().find("settings.json"), std::string::npos) << missing;

  EXPECT_EQ(run(call("plugin:fs|mkdir", kMkdir))["ok"], true);
  EXPECT_TRUE(fs::is_directory(host->app_data() / "quillstreak"));
  // raw_write sends the text as the raw body, with path and options in headers, the form the write
  // commands take.
  EXPECT_EQ(run(raw_write("plugin:fs|write_text_file", "quillstreak/settings.json", "{\n  \"a\": 1\n}"))["ok"], true);
  const json read = run(call("plugin:fs|read_text_file", kRead));
  // The text comes back byte for byte, newlines included.
  EXPECT_EQ(read, (json{{"ok", true}, {"value", "{\n  \"a\": 1\n}"}}));
}

TEST_F(Bridge, MkdirSucceedsWhetherOrNotTheFolderExists) {
  fs::remove_all(host->app_data());
  EXPECT_EQ(run(call("plugin:fs|mkdir", kMkdir))["ok"], true);
  EXPECT_EQ(run(call("plugin:fs|mkdir", kMkdir))["ok"], true);
  EXPECT_TRUE(fs::is_directory(host->app_data() / "quillstreak"));
}

TEST_F(Bridge, ShorterTextOverLongerLeavesExactlyTheShorter) {
  run(call("plugin:fs|mkdir", kMkdir));
  // Writes 5000 bytes and then five; the file must hold only the five, so a write replaces the old
  // content rather than overlaying it.
  run(raw_write("plugin:fs|write_text_file", "quillstreak/x.json", std::string(5000, 'L')));
  run(raw_write("plugin:fs|write_text_file", "quillstreak/x.json", "short"));
  EXPECT_EQ(read_text(host->app_data() / "quillstreak/x.json"), "short");
  // No temporary files are left beside it.
  std::size_t entries = 0;
  // Counts names beginning with .qs-, none of which may remain once the writes have finished.
  for (const auto& e : fs::directory_iterator(host->app_data() / "quillstreak"))
    entries += e.path().filename().string().starts_with(".qs-") ? 1 : 0;
  EXPECT_EQ(entries, 0u);
}

TEST_F(Bridge, UnicodeAndBinaryBodiesArriveUnchanged) {
  run(call("plugin:fs|mkdir", kMkdir));
  // Mixed multi-byte UTF-8 text that must come back unchanged.
  const std::string text = "na\xC3\xAFve \xE2\x80\xA6 \xF0\x9F\x90\x9B";
  run(raw_write("plugin:fs|write_text_file", "quillstreak/u.txt", text));
  EXPECT_EQ(read_text(host->app_data() / "quillstreak/u.txt"), text);
}

// A named page call and a piece of text its error must contain; the name becomes the generated
// test's name.
struct Refusal {
  const char* name;
  std::string script;
  const char* text;  // the refusal must contain it
};

class BridgeRefusals : public Bridge, public ::testing::WithParamInterface<Refusal> {};

// Each row must fail with ok false and an error that contains the row's text.
TEST_P(BridgeRefusals, AreAnsweredWithTheirText) {
  const json answer = run(GetParam().script);
  ASSERT_EQ(answer["ok"], false) << answer;
  EXPECT_NE(answer["error"].get<std::string>().find(GetParam().text), std::string::npos) << answer;
}

// The rows cover the path checks: .. anywhere, a missing or non-UTF-8 path header, a JSON body
// where bytes are expected, and paths outside the scope. They also cover set_window_colors
// argument checks, exact-case command lookup, keys the rules never allow, a scope key that passes
// the rules but has no handler, and the opener's URL scope.
INSTANTIATE_TEST_SUITE_P(
    Table, BridgeRefusals,
    ::testing::Values(
        Refusal{"DotDotEvenInside", call("plugin:fs|read_text_file",
                                         R"({ path: "quillstreak/../quillstreak/settings.json", options: { baseDir: 14 } })"),
                "cannot traverse directory, rewrite the path without the use of `../`"},
        Refusal{"MissingPathHeader", call("plugin:fs|write_text_file", "new Uint8Array([1])", "{ headers: {} }"),
                "missing file path"},
        Refusal{"PathNotUtf8", call("plugin:fs|write_text_file", "new Uint8Array([1])",
                                    R"({ headers: { path: "%FF%FE", options: "{\"baseDir\":14}" } })"),
                "path is not a valid UTF-8"},
        Refusal{"UnexpectedBody", call("plugin:fs|write_text_file", R"({ a: 1 })",
                                       R"({ headers: { path: "x", options: "{\"baseDir\":14}" } })"),
                "unexpected invoke body"},
        Refusal{"OutsideTheScope", call("plugin:fs|read_text_file", R"({ path: "/etc/hostname" })"),
                "forbidden path: /etc/hostname"},
        Refusal{"DocumentsFolder", call("plugin:fs|read_text_file",
                                        R"({ path: "quillstreak/settings.json", options: { baseDir: 6 } })"),
                "forbidden path: "},
        Refusal{"WriteOutsideWithoutDialog", raw_write("plugin:fs|write_file", "/tmp/not-granted.txt", "x", "undefined"),
                "forbidden path: /tmp/not-granted.txt"},
        Refusal{"HexNotAString", call("set_window_colors", R"({ hex: 5 })"), "hex"},
        Refusal{"HexMissing", call("set_window_colors", "{}"), "hex"},
        Refusal{"NameDiffersInCase", call("set_Window_Colors", R"({ hex: "#FFFFFF" })"), "not found"},
        Refusal{"UnknownAppCommand", call("greet", "{}"), "not found"},
        Refusal{"UnknownService", call("plugin:nothing|x", "{}"), "Command plugin:nothing|x not allowed by ACL"},
        Refusal{"ConfirmIsNotAllowed", call("plugin:dialog|confirm", R"({ message: "?" })"),
                "Command plugin:dialog|confirm not allowed by ACL"},
        Refusal{"SizeHasNoKey", call("plugin:fs|size", R"({ path: "x" })"), "Command plugin:fs|size not allowed by ACL"},
        Refusal{"OpenPathHasNoKey", call("plugin:opener|open_path", R"({ path: "/" })"),
                "Command plugin:opener|open_path not allowed by ACL"},
        Refusal{"SetTitleHasNoKey", call("plugin:window|set_title", R"({ value: "x" })"),
                "Command plugin:window|set_title not allowed by ACL"},
        Refusal{"ScopeKeyPassesTheRulesButIsNoCommand", call("plugin:fs|scope-app-index", "{}"),
                "command scope-app-index not found"},
        Refusal{"LinkOutsideTheOpenerScope", call("plugin:opener|open_url", R"({ url: "file:///etc/passwd" })"),
                "Not allowed to open url file:///etc/passwd"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The framework's app service answers the application's version, name and identifier.
TEST_F(Bridge, TheFrameworksAppServiceAnswersTheIdentity) {
  EXPECT_EQ(run(call("plugin:app|version", "{}")), (json{{"ok", true}, {"value", "0.1.3"}}));
  EXPECT_EQ(run(call("plugin:app|name", "{}")), (json{{"ok", true}, {"value", "quillstreak"}}));
  EXPECT_EQ(run(call("plugin:app|identifier", "{}")), (json{{"ok", true}, {"value", "com.vorn.quillstreak"}}));
}

// A direct fetch to the IPC address that bypasses the page's invoke helper must get a non-200
// status and leave no file behind.
TEST_F(Bridge, ARequestWithoutTheKeyIsNotExecuted) {
  const fs::path target = host->app_data() / "quillstreak/keyless.txt";
  run(call("plugin:fs|mkdir", kMkdir));
  const json answer = run(R"(
    const r = await fetch('quillstreak-ipc://localhost/' + encodeURIComponent('plugin:fs|write_text_file'), {
      method: 'POST', body: new TextEncoder().encode('x'),
      headers: { 'Content-Type': 'application/octet-stream', path: 'quillstreak%2Fkeyless.txt',
                 options: '{"baseDir":14}', 'Quill-Invoke-Key': '00000000000000000000000000000000' } });
    return { status: r.status, text: await r.text() };)");
  EXPECT_NE(answer["status"], 200) << answer;
  // Keeps the loop running for a while so that any write already queued would have landed before
  // the file's absence is checked.
  host->pump_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(target));
}

// A link in the data folder is the writer's own (the page can make none): it is followed, while
// the same folder named by its own path stays outside the scope.
TEST_F(Bridge, ALinkTheWriterPlacedInTheDataFolderIsFollowed) {
  run(call("plugin:fs|mkdir", kMkdir));
  const fs::path outside = testing::test_home() / "sync";
  fs::create_directories(outside);
  fs::remove(host->app_data() / "quillstreak/synced");
  // The link is made by the test itself; writing through it lands in the folder outside the data
  // folder.
  fs::create_directory_symlink(outside, host->app_data() / "quillstreak/synced");
  EXPECT_EQ(run(raw_write("plugin:fs|write_text_file", "quillstreak/synced/notes.txt", "x")),
            (json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(testing::read_text(outside / "notes.txt"), "x");
  // Naming the same file by its real path is refused, because that path is not under the data
  // folder.
  EXPECT_EQ(run(call("plugin:fs|read_text_file", R"({ path: ")" + (outside / "notes.txt").string() + R"(" })")),
            (json{{"ok", false}, {"error", "forbidden path: " + (outside / "notes.txt").string()}}));
}

// With no prepared answer the test dialog cancels and the call answers null, yet the request still
// records the default name and the filters the page sent.
TEST_F(Bridge, CancelledSaveDialogAnswersNull) {
  host->dialogs().save_answers.clear();
  const json answer = run(call("plugin:dialog|save",
                               R"({ options: { defaultPath: "a.txt", filters: [{ name: "TXT", extensions: ["txt"] }] } })"));
  EXPECT_EQ(answer, (json{{"ok", true}, {"value", nullptr}}));
  ASSERT_FALSE(host->dialogs().save_requests.empty());
  const auto& request = host->dialogs().save_requests.back();
  EXPECT_EQ(request.default_path, "a.txt");
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].name, "TXT");
  EXPECT_EQ(request.filters[0].extensions, std::vector<std::string>{"txt"});
}

// Only the saved path is granted: writing it succeeds, while a sibling in the same folder stays
// forbidden.
TEST_F(Bridge, TheChosenFileAndOnlyItBecomesWritable) {
  const fs::path folder = testing::test_home() / "exports";
  fs::create_directories(folder);
  const fs::path chosen = folder / "story.docx";
  host->dialogs().save_answers = {chosen};
  const json saved = run(call("plugin:dialog|save", R"({ options: { defaultPath: "story.docx", filters: [] } })"));
  EXPECT_EQ(saved, (json{{"ok", true}, {"value", chosen.string()}}));

  EXPECT_EQ(run(raw_write("plugin:fs|write_file", chosen.string(), "PK", "undefined"))["ok"], true);
  EXPECT_EQ(read_text(chosen), "PK");
  const json sibling = run(raw_write("plugin:fs|write_file", (folder / "other.docx").string(), "PK", "undefined"));
  EXPECT_EQ(sibling["ok"], false);
  EXPECT_EQ(sibling["error"], "forbidden path: " + (folder / "other.docx").string());
}

// A name typed without an extension gets the one filter's extension, in the grant and in the
// answer; with more than one filter, or a name that has one, the name stays as typed, and so it
// does when the completed name is taken (the dialog asked about replacing the typed one only).
TEST_F(Bridge, ANameTypedWithoutAnExtensionGetsTheFiltersOne) {
  const fs::path folder = testing::test_home() / "named";
  fs::create_directories(folder);
  std::ofstream(folder / "taken.docx") << "old";
  const std::string one_filter = R"({ options: { defaultPath: "x.docx", filters: [{ name: "DOCX", extensions: ["docx"] }] } })";
  const std::string two_filters =
      R"({ options: { defaultPath: "x", filters: [{ name: "TXT", extensions: ["txt"] }, { name: "MD", extensions: ["md"] }] } })";
  // Each case holds the name the test dialog returns, the options sent, and the path the call must
  // answer with.
  const struct {
    const char* typed;
    const std::string& filters;
    const char* answered;
  } cases[] = {{"nameonly", one_filter, "nameonly.docx"},
               {"notes.v2", one_filter, "notes.v2"},
               {"plain", two_filters, "plain"},
               {"taken", one_filter, "taken"}};
  // With one filter, nameonly gains .docx. notes.v2 already has an extension. Two filters leave
  // plain as typed. taken keeps its typed name because taken.docx already exists.
  for (const auto& c : cases) {
    host->dialogs().save_answers = {folder / c.typed};
    const json saved = run(call("plugin:dialog|save", c.filters));
    EXPECT_EQ(saved, (json{{"ok", true}, {"value", (folder / c.answered).string()}})) << c.typed;
  }
  EXPECT_EQ(run(raw_write("plugin:fs|write_file", (folder / "nameonly.docx").string(), "PK", "undefined"))["ok"], true);
  EXPECT_EQ(read_text(folder / "nameonly.docx"), "PK");
  // Only the completed name was granted, so the bare name without .docx is refused.
  EXPECT_EQ(run(raw_write("plugin:fs|write_file", (folder / "nameonly").string(), "PK", "undefined")),
            (json{{"ok", false}, {"error", "forbidden path: " + (folder / "nameonly").string()}}));
  // taken.docx keeps its old content, since nothing wrote to it.
  EXPECT_EQ(read_text(folder / "taken.docx"), "old");
}

// Dropping a folder grants everything beneath it, while dropping a file grants only that file, so
// a name that merely shares its prefix is refused.
TEST_F(Bridge, DroppedFilesAndFoldersEnterTheScope) {
  const fs::path folder = testing::test_home() / "dropped";
  fs::create_directories(folder / "deep");
  const fs::path file = testing::test_home() / "single.txt";
  std::ofstream(file) << "x";
  // What the window's drop handler hands over.
  auto& backend = static_cast<platform::gtk::GtkBackend&>(host->app().backend());
  backend.files_dropped(static_cast<platform::gtk::GtkWindowImpl&>(host->window()), {folder, file});
  EXPECT_EQ(run(raw_write("plugin:fs|write_file", (folder / "deep/a.txt").string(), "A", "undefined"))["ok"], true);
  EXPECT_EQ(run(raw_write("plugin:fs|write_file", file.string(), "B", "undefined"))["ok"], true);
  EXPECT_EQ(run(raw_write("plugin:fs|write_file", (testing::test_home() / "single.txt2").string(), "C", "undefined"))["ok"],
            false);
}

// WCAG's contrast of two sRGB colours, 1 to 21.
double contrast(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  // Relative luminance: each channel is scaled to 0..1, linearised by the sRGB curve, then
  // weighted by the listed coefficients.
  const auto luminance = [](const std::array<double, 3>& c) {
    double sum = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
      const double v = c[i] / 255.0;
      // 0.03928 is the break point of the sRGB curve as WCAG states it.
      sum += weights[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
  };
  const double la = luminance(a), lb = luminance(b);
  // Adding 0.05 to both sides makes black on white 1.05/0.05 = 21 and equal colours 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Walks the widget tree, including the internal children gtk_container_forall visits, and collects
// buttons that carry the titlebutton style class.
void find_title_buttons(GtkWidget* widget, std::vector<GtkWidget*>& found) {
  if (GTK_IS_BUTTON(widget) && gtk_style_context_has_class(gtk_widget_get_style_context(widget), "titlebutton"))
    found.push_back(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer out) { find_title_buttons(child, *static_cast<std::vector<GtkWidget*>*>(out)); },
        &found);
}

// Every frame colour the page sends: the header bar takes it, and so do its minimise, maximise
// and close buttons, whose icons are drawn in a colour that reads on it.
TEST_F(Bridge, WindowColourAnswersNullAndPaintsTheHeaderBarAndItsButtons) {
  // Neither #FFF nor #GG1D1B is six hex digits, yet the command still answers null; the colour
  // painted for them is not checked.
  for (const char* hex : {"#FFF", "#GG1D1B"}) {
    const json answer = run(call("set_window_colors", json{{"hex", hex}}.dump()));
    EXPECT_EQ(answer, (json{{"ok", true}, {"value", nullptr}})) << hex;
  }
  auto& window = static_cast<platform::gtk::GtkWindowImpl&>(host->window());
  // The window's title bar widget is the header bar under test.
  GtkWidget* header = gtk_window_get_titlebar(window.native());
  ASSERT_NE(header, nullptr);
  std::vector<GtkWidget*> buttons;
  find_title_buttons(header, buttons);
  ASSERT_EQ(buttons.size(), 3u) << "minimise, maximise and close";
  int painted = 0;
  // Counts paints on the header's frame clock, so the test can wait until a new style has actually
  // been drawn.
  const gulong counting = g_signal_connect_swapped(gtk_widget_get_frame_clock(header), "after-paint",
                                                   G_CALLBACK(+[](int* count) { ++*count; }), &painted);

  for (const char* hex : {"#FFFFFF", "#1E1D1B", "#FAF4E4", "#182018", "#141412"}) {
    SCOPED_TRACE(hex);
    EXPECT_EQ(run(call("set_window_colors", json{{"hex", hex}}.dump())), (json{{"ok", true}, {"value", nullptr}}));
    // Parses the two-digit channels at offsets 1, 3 and 5; for example, #1E1D1B gives 30, 29 and
    // 27.
    const std::array<double, 3> frame{double(std::stoi(std::string(hex + 1, 2), nullptr, 16)),
                                      double(std::stoi(std::string(hex + 3, 2), nullptr, 16)),
                                      double(std::stoi(std::string(hex + 5, 2), nullptr, 16))};
    GdkRGBA color{};
    GValue value = G_VALUE_INIT;
    // The background colour the style context reports must equal the sent colour to within 0.6 on
    // the 0–255 scale.
    gtk_style_context_get_property(gtk_widget_get_style_context(header), "background-color", GTK_STATE_FLAG_NORMAL,
                                   &value);
    color = *static_cast<GdkRGBA*>(g_value_get_boxed(&value));
    g_value_unset(&value);
    EXPECT_NEAR(color.red * 255, frame[0], 0.6);
    EXPECT_NEAR(color.green * 255, frame[1], 0.6);
    EXPECT_NEAR(color.blue * 255, frame[2], 0.6);

    // A style change reaches the drawing at the next frame.
    painted = 0;
    gtk_widget_queue_draw(header);
    ASSERT_TRUE(host->pump_until([&] { return painted > 0; }, std::chrono::seconds(10)));
    // The header bar as it is drawn, and each button's square in it.
    const int width = gtk_widget_get_allocated_width(header), height = gtk_widget_get_allocated_height(header);
    // Renders the header off screen into an RGB24 surface so its pixels can be read.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(header, cr);
    cairo_destroy(cr);
    // Flushing before reading makes sure all drawing has reached the pixel data.
    cairo_surface_flush(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto pixel = [&](int x, int y) {
      const unsigned char* p = pixels + y * stride + x * 4;  // B, G, R, unused
      return std::array<double, 3>{double(p[2]), double(p[1]), double(p[0])};
    };
    for (GtkWidget* const& button : buttons) {
      int bx = 0, by = 0;
      // The button's origin in header coordinates; the assert keeps every pixel read inside the
      // surface.
      gtk_widget_translate_coordinates(button, header, 0, 0, &bx, &by);
      const int bw = gtk_widget_get_allocated_width(button), bh = gtk_widget_get_allocated_height(button);
      ASSERT_TRUE(bx >= 0 && by >= 0 && bx + bw <= width && by + bh <= height);
      // No box of the theme's own around the icon...
      EXPECT_LT(contrast(pixel(bx + 2, by + 2), frame), 1.05);
      // ...and an icon drawn in ink that reads on the frame: the thinnest, minimise's bar, has
      // 16 pixels at full ink.
      int ink = 0;
      // Counts pixels whose contrast with the frame is at least 7; 12 are required, below the 16
      // of a fully inked minimise bar.
      for (int y = by; y < by + bh; ++y)
        for (int x = bx; x < bx + bw; ++x) ink += contrast(pixel(x, y), frame) >= 7.0;
      EXPECT_GE(ink, 12) << "button " << (&button - buttons.data() + 1) << " of 3";
    }
    cairo_surface_destroy(surface);
  }
  // Disconnects the handler so later paints no longer touch painted, a local of this test.
  g_signal_handler_disconnect(gtk_widget_get_frame_clock(header), counting);
}

// A large body is read in chunks on GIO's threads after the request has arrived. An application
// destroyed while such reads are under way must leave nothing behind that a later one trips
// over when it runs the same event loop: the answers still owed go out without the old backend.
TEST(ApplicationLifetime, RequestsStillBeingReadWhenTheApplicationGoesDoNotOutliveItsBackend) {
  // Four writes of 48 MiB each to the same file, with failures caught so that the page reports
  // nothing.
  const std::string send = R"(
    for (let i = 0; i < 4; i++)
      window.hostBridge.invoke('plugin:fs|write_file', new Uint8Array(48 << 20),
        { headers: { path: encodeURIComponent('quillstreak/big.bin'), options: '{"baseDir":14}' } }).catch(() => {});
  )";
  // Each harness is destroyed after the page has waited between 0 and 150 ms, catching the body
  // reads at different stages.
  for (const int wait_ms : {0, 5, 20, 60, 150}) {
    testing::HostHarness host({&blank_page().table(), {}});
    host.eval(send + "await new Promise((r) => setTimeout(r, " + std::to_string(wait_ms) + ")); return true;");
  }
  // A final application on the same event loop runs for a second and must still answer a call,
  // showing that nothing left by the destroyed ones gets in its way.
  testing::HostHarness last({&blank_page().table(), {}});
  last.pump_for(std::chrono::seconds(1));
  EXPECT_EQ(last.eval(call("plugin:fs|mkdir", kMkdir))["ok"], true);
}

}  // namespace
}  // namespace qs
