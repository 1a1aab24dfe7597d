// One page request and its one answer, as the framework hands them to services and to the
// application's command dispatcher.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/caller.h"
#include "core/gates.h"
#include "platform/platform.h"

namespace qs::core {

/// The largest raw body a request may carry, and so the largest file the page may write; reads
/// share the limit, so whatever the page wrote it can read back. The page's largest file is its
/// session list, which holds the whole text of every session: even thousands of long sessions
/// stay far below this, while a body above it is refused before it is read.
inline constexpr std::size_t kMaxBodyBytes = 256u * 1024u * 1024u;
/// The largest argument record: it carries names, paths and options (a file's bytes travel as
/// a raw body), and parsed JSON takes many times its text's size in memory.
inline constexpr std::size_t kMaxArgumentBytes = 16u * 1024u * 1024u;
/// The deepest nesting of arrays and objects that request arguments may have. The page's deepest
/// record (the save dialog's filters) is five levels deep; the parser itself is iterative, but
/// copying, comparing or writing out a value recurses once per level, on a worker's stack, so a
/// value nested a million deep would end the host.
inline constexpr std::size_t kMaxArgumentDepth = 64;
/// The most bytes of request bodies being read at one time: the largest body and room beside it
/// for the small writes the page makes meanwhile (settings, an autosave). A body that would pass
/// it is refused at once, so that bodies sent side by side cannot add up to many times the limit.
inline constexpr std::size_t kMaxBodiesInFlightBytes = kMaxBodyBytes + 64u * 1024u * 1024u;

struct RawBody {
  std::vector<std::uint8_t> bytes;
};
/// An argument record (JSON object) or a raw body whose fields travel as headers.
using Payload = std::variant<nlohmann::json, RawBody>;

/// The JSON value of request arguments given as text (a body, or a header of a raw body);
/// nothing when the text is not JSON. Refused, before any parser sees it, when it is nested
/// deeper than kMaxArgumentDepth.
[[nodiscard]] Result<std::optional<nlohmann::json>> parse_arguments(std::string_view text);

/// Answers a request exactly once; the first answer wins and later ones are ignored. May be
/// used from any thread: the answer itself is delivered on the main thread. It needs no backend,
/// so it may outlive the application that took the request.
class Responder {
 public:
  explicit Responder(std::shared_ptr<platform::SchemeRequest> request);
  ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  /// Never throws: text that is not valid UTF-8 reaches the page with U+FFFD in its place.
  void resolve(const nlohmann::json& value) noexcept;
  void resolve_bytes(std::vector<std::uint8_t> bytes);
  void reject(const Error& error);
  [[nodiscard]] bool answered() const { return answered_.load(); }

 private:
  void deliver(platform::SchemeResponse response);

  std::shared_ptr<platform::SchemeRequest> request_;
  std::atomic<bool> answered_{false};
};

/// Runs `work`, which answers through `responder`. Whatever `work` lets out (running out of
/// memory, say) refuses the request with a text instead of ending the host; a request that
/// `work` left unanswered is still answered by the responder itself.
void answer_guarded(Responder& responder, const std::function<void()>& work) noexcept;

struct Request {
  std::string command;  // as sent: "set_window_colors" or "plugin:<service>|<command>"
  Payload payload;
  platform::Headers headers;
  Caller caller;
  /// What admitted the request; the scope gates read it.
  std::shared_ptr<const Admission> admission;
  /// The window of the calling web view: where dialogs open and what the frame colour paints.
  platform::Window* window = nullptr;
  std::shared_ptr<Responder> responder;
};

}  // namespace qs::core
