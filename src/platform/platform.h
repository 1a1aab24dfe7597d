// What the host needs from the operating system's windowing and web-view stack, and nothing more.
// Everything above this layer is platform-neutral; `gtk/` is the one backend of this build.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/body_budget.h"
#include "platform/main_thread.h"

namespace qs::platform {

struct Header {
  std::string name;
  std::string value;
};
using Headers = std::vector<Header>;

/// Case-insensitive header lookup (HTTP header names are case-insensitive).
[[nodiscard]] const std::string* find_header(const Headers& headers, std::string_view name);

class Window;

class WebView {
 public:
  virtual ~WebView() = default;
  [[nodiscard]] virtual const std::string& label() const = 0;
  /// The address of the page currently shown, as the engine reports it.
  [[nodiscard]] virtual std::string uri(MainThread) const = 0;
  [[nodiscard]] virtual Window& window() const = 0;
  /// True while a page load is under way.
  [[nodiscard]] virtual bool loading(MainThread) const = 0;

  /// Runs `body` as the body of an async function in the page and hands back its awaited value
  /// as JSON text, or the error text when it threw. Test harnesses use it; the product does not.
  using ScriptResult = std::function<void(MainThread, bool ok, std::string json_or_error)>;
  virtual void call_async_function(MainThread, std::string body, ScriptResult done) = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  [[nodiscard]] virtual const std::string& label() const = 0;
  [[nodiscard]] virtual WebView& web_view() const = 0;
  /// Tints caption and border. `colorref` is 0x00BBGGRR. Returns false when the native window
  /// has no handle to paint (not realised yet); the caller treats that as "nothing painted".
  virtual bool set_frame_color(MainThread, std::uint32_t colorref) = 0;
  /// Asks the window to close, as its close button does: the backend's close handler decides.
  virtual void close(MainThread) = 0;
  /// Ends the window at once, without asking.
  virtual void destroy(MainThread) = 0;
  /// Shows the window and brings it to the front.
  virtual void present(MainThread) = 0;
  [[nodiscard]] virtual bool is_open() const = 0;
};

struct SchemeResponse {
  int status = 200;
  std::string content_type;
  Headers headers;
  std::vector<std::uint8_t> body;
};

/// One request of the web view to a custom scheme. It must be answered exactly once, on the
/// main thread; it may be answered later (the backend keeps it alive until then).
class SchemeRequest {
 public:
  virtual ~SchemeRequest() = default;
  [[nodiscard]] virtual const std::string& uri() const = 0;
  [[nodiscard]] virtual const std::string& method() const = 0;
  /// The header fields as the engine passed them on; the engine sets `Origin` itself (a page
  /// cannot), to the origin of the frame that made the request.
  [[nodiscard]] virtual const Headers& headers() const = 0;
  /// Reads the body without blocking the main thread (the bytes are read off it) and then calls
  /// `done` on the main thread with them, or with an error when the body is longer than `limit`
  /// bytes, when it does not fit in `budget` beside the other bodies being read (reading stops
  /// there, and what was read goes at once), or when it cannot be read. `expected`, when not
  /// zero, is the length the body announced; it sizes the buffer. What the body may take of
  /// `budget` is a BodyClaim's to say.
  using BodyDone = std::function<void(MainThread, Result<std::vector<std::uint8_t>>)>;
  virtual void read_body(MainThread, std::size_t limit, std::size_t expected, std::shared_ptr<BodyBudget> budget,
                         BodyDone done) = 0;
  /// The web view that made the request, as the engine knows it (never taken from the page).
  [[nodiscard]] virtual WebView* web_view() const = 0;
  virtual void respond(MainThread, SchemeResponse response) = 0;
};
using SchemeHandler = std::function<void(MainThread, std::shared_ptr<SchemeRequest>)>;

struct SchemeOptions {
  bool secure = true;
  bool cors_enabled = false;
};

struct Icon {
  std::span<const std::uint8_t> rgba;  // rows from the top, 8-bit RGBA
  int width = 0;
  int height = 0;
};

struct WindowSpec {
  std::string label;
  std::string title;
  double width = 800;   // logical pixels of the content area
  double height = 600;
  bool resizable = true;
  bool closable = true;
  bool decorated = true;
  bool visible = true;
  bool focused = true;
  std::optional<Icon> icon;
  std::string start_url;
  /// The origin ("scheme://host") of the window's own pages. Nothing the page does (a link, a
  /// form, an assignment to its location, a refresh) takes the window or its frames to another
  /// origin; links meant to leave open outside. Only the host's own loads go elsewhere.
  std::string page_origin;
};

struct SaveFilter {
  std::string name;
  std::vector<std::string> extensions;
};
struct SaveDialogRequest {
  std::optional<std::string> default_path;
  std::vector<SaveFilter> filters;
};
/// The chosen absolute path, or nothing when the user cancelled.
using SaveDialogDone = std::function<void(MainThread, std::optional<std::filesystem::path>)>;

/// The native dialogs are their own seam so that a test harness can answer them.
class DialogProvider {
 public:
  virtual ~DialogProvider() = default;
  virtual void show_save(MainThread, Window& parent, SaveDialogRequest request, SaveDialogDone done) = 0;
  /// A message with one button; `done` runs when it is dismissed.
  virtual void show_message(MainThread, Window& parent, std::string text, std::function<void(MainThread)> done) = 0;
};

enum class KnownFolder { Config, Data, Cache, Home, Temp, Desktop, Documents, Downloads, Music, Pictures, Public, Templates, Videos };

struct BackendOptions {
  /// Where the web view keeps its own data (local storage and the like) and its cache.
  std::filesystem::path web_data_dir;
  std::filesystem::path web_cache_dir;
  /// Allow WebDriver-style automation; only test programs set it.
  bool automation = false;
};

using DropHandler = std::function<void(MainThread, Window&, std::vector<std::filesystem::path>)>;

class Backend {
 public:
  virtual ~Backend() = default;

  virtual void register_scheme(MainThread, const std::string& scheme, SchemeOptions, SchemeHandler) = 0;
  /// Script placed into every top-level page of `page_origin` ("scheme://host") before any of the
  /// page's own scripts run; pages of any other origin never see it.
  virtual void add_user_script(MainThread, std::string source, const std::string& page_origin) = 0;
  virtual Window& create_window(MainThread, const WindowSpec& spec) = 0;
  virtual void on_drop(MainThread, DropHandler handler) = 0;
  /// Called when a window is asked to close (its close button, the window manager, close()).
  /// True lets it close now; false keeps it open, and the handler ends it later with destroy().
  virtual void on_close_requested(MainThread, std::function<bool(MainThread, Window&)> handler) = 0;
  /// Called after a window has closed; `remaining` is the number of windows still open.
  virtual void on_window_closed(MainThread, std::function<void(MainThread, std::size_t remaining)>) = 0;
  /// Called on the main loop when the process is asked to end (SIGTERM, SIGINT or SIGHUP) while
  /// run() runs the loop, in place of the signal's default of ending it at once.
  virtual void on_end_requested(MainThread, std::function<void(MainThread)> handler) = 0;

  /// Runs the event loop on the calling (main) thread until `quit`.
  virtual void run(MainThread) = 0;
  virtual void quit(MainThread) = 0;
  /// Runs one pass of the event loop; test harnesses pump with it while they wait.
  virtual bool iterate(MainThread, bool may_block) = 0;

  [[nodiscard]] virtual DialogProvider& native_dialogs() = 0;
  /// Opens an address with the system's default handler, without a shell.
  [[nodiscard]] virtual std::optional<Error> open_uri(MainThread, const std::string& uri) = 0;
};

/// Creates the backend on the calling thread, which becomes the main thread. Fails when there is
/// no display.
[[nodiscard]] Result<std::unique_ptr<Backend>> make_backend(const BackendOptions& options);

/// Runs `task` on the main thread the next time its event loop runs. Safe to call from any
/// thread, and whether or not a backend exists: the loop is the process's, not a backend's, and
/// what answers a page request can outlive the backend it came through (a body read or a dialog
/// still under way when the application is destroyed, and a later one pumps the same loop).
void post_to_main(std::function<void(MainThread)> task);

/// Runs `task` on the main thread once `delay` has passed; as post_to_main otherwise.
void post_to_main_after(std::chrono::milliseconds delay, std::function<void(MainThread)> task);

/// This start's claim to be the one running instance of the application for its data folder,
/// held until the process ends.
class Instance {
 public:
  virtual ~Instance() = default;
  /// Called on the main thread when a later start on the same data folder asks for this one.
  virtual void on_activated(MainThread, std::function<void(MainThread)> handler) = 0;
};

struct InstanceClaim {
  /// This start is the running instance; nothing when another one is.
  std::unique_ptr<Instance> instance;
  /// Without an instance: the one line that says why this start ends, or nothing when the
  /// running instance was reached and asked to show itself.
  std::string why_not;
};

/// Claims the one running instance for the data folder that holds `lock_file`, before anything
/// else of the application starts: through the session bus where one is at hand (a later start
/// hands itself over to the running one, which shows its window), and always by a lock on
/// `lock_file` (created if needed), so that the claim holds without a bus too. `identifier` names
/// the instance (see instance_id). Fails only when there is no display.
[[nodiscard]] Result<InstanceClaim> claim_instance(const std::string& identifier, const std::filesystem::path& lock_file);

/// The application id that names the running instance for a data folder on the session bus:
/// `identifier` itself for the user's ordinary data folder, else `identifier` with a last element
/// derived from the folder's path, the same at every start and different for another folder.
/// Both paths are compared as given; the caller makes them canonical.
[[nodiscard]] std::string instance_id(std::string_view identifier, const std::filesystem::path& data_folder,
                                      const std::optional<std::filesystem::path>& ordinary_data_folder);

/// The user's folders of the given kind (on Linux the XDG base directories); nothing when the
/// system cannot say. Resolution creates nothing.
[[nodiscard]] std::optional<std::filesystem::path> known_folder(KnownFolder folder);

/// Strong random bytes from the system's random source.
[[nodiscard]] bool system_random(std::span<std::uint8_t> out);

}  // namespace qs::platform
