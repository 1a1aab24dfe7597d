/*
 * Runs the file commands on worker threads. handle takes only the write, read, mkdir and rename
 * commands. For a write, it first turns the body into raw bytes on the calling thread. It then
 * moves the request into a queued task, which checks each path against the folders and the file
 * scope before any file operation runs, and answers through the request's responder. initialise
 * must run before handle, since it stores the context that handle and files_dropped use; it also
 * queues a sweep of leftover temporary files. files_dropped widens the file scope with what the
 * user dropped.
 */
#include "services/fs/fs_service.h"

#include <algorithm>

#include "services/fs/file_ops.h"
#include "services/fs/path_check.h"

namespace qs::services::fs {
namespace {

// How deep the start-up sweep looks below each of the application's folders.
constexpr int kSweepDepth = 4;

// File contents arrive as a raw body; an argument record holding an array of byte values is the
// same content in JSON form. Anything else is not a file body.
bool take_body(core::Request& request) {
  if (std::holds_alternative<core::RawBody>(request.payload)) return true;
  const auto& json = std::get<nlohmann::json>(request.payload);
  if (!json.is_array()) return false;
  core::RawBody body;
  body.bytes.reserve(json.size());
  for (const auto& v : json) {
    // Each element must be an unsigned integer up to 255, so [104, 105] becomes two bytes, while
    // 256, -1 or 1.5 anywhere refuses the whole body.
    if (!v.is_number_unsigned() || v.get<unsigned>() > 255) return false;
    body.bytes.push_back(static_cast<std::uint8_t>(v.get<unsigned>()));
  }
  // From here on the payload is a RawBody, which the write branch below reads without checking.
  request.payload = std::move(body);
  return true;
}

void run_single_path(const core::ServiceContext& context, const std::string& command, core::Request& request) {
  auto& responder = *request.responder;
  // Path text, then options, then the path check: the first failure rejects, and nothing on disk
  // is touched.
  auto text = request_path_text(request);
  if (!text) return responder.reject(text.error());
  auto options = request_options(request);
  if (!options) return responder.reject(options.error());
  auto path = check_path(*text, options->base_dir, context.folders, context.file_scope, request.admission.get());
  if (!path) return responder.reject(path.error());

  if (command == "read_text_file") {
    auto bytes = read_whole_file(*path);
    if (!bytes) return responder.reject(bytes.error());
    return responder.resolve_bytes(std::move(bytes).value());
  }
  // Any command that gets here and is neither a read nor mkdir is a write, because handle lets no
  // other command through.
  std::optional<Error> error;
  if (command == "mkdir") {
    error = make_directory(*path, options->recursive);
  } else {
    // The payload is raw bytes here because handle ran take_body for every write before queueing
    // it.
    const auto& body = std::get<core::RawBody>(request.payload).bytes;
    error = write_whole_file(*path, body, options->create, options->append);
  }
  if (error) return responder.reject(*error);
  responder.resolve(nullptr);
}

// {oldPath, newPath, options: {oldPathBaseDir, newPathBaseDir}}
void run_rename(const core::ServiceContext& context, const core::Request& request) {
  auto& responder = *request.responder;
  const auto* args = std::get_if<nlohmann::json>(&request.payload);
  // Yields the named member only when it is a string, and null otherwise.
  const auto text = [&](const char* name) -> const nlohmann::json* {
    if (!args || !args->is_object()) return nullptr;
    const auto it = args->find(name);
    return it != args->end() && it->is_string() ? &*it : nullptr;
  };
  const nlohmann::json* old_text = text("oldPath");
  const nlohmann::json* new_text = text("newPath");
  if (!old_text) return responder.reject({"invalid args `oldPath`: expected a string"});
  if (!new_text) return responder.reject({"invalid args `newPath`: expected a string"});
  // Options that are absent or not an object read as an empty record.
  nlohmann::json options = nlohmann::json::object();
  if (const auto it = args->find("options"); it != args->end() && it->is_object()) options = *it;
  auto old_base = base_dir_member(options, "oldPathBaseDir");
  if (!old_base) return responder.reject(old_base.error());
  auto new_base = base_dir_member(options, "newPathBaseDir");
  if (!new_base) return responder.reject(new_base.error());

  const auto* admission = request.admission.get();
  // Both paths are checked before the rename, so a refused new path leaves the old entry
  // untouched.
  auto from = check_path(old_text->get<std::string>(), *old_base, context.folders, context.file_scope, admission);
  if (!from) return responder.reject(from.error());
  auto to = check_path(new_text->get<std::string>(), *new_base, context.folders, context.file_scope, admission);
  if (!to) return responder.reject(to.error());
  if (auto error = rename_entry(*from, *to)) return responder.reject(*error);
  responder.resolve(nullptr);
}

}  // namespace

void FsService::initialise(platform::MainThread, core::ServiceContext& context) {
  context_ = &context;
  std::vector<std::filesystem::path> folders;
  // Two codes may name the same folder; the find keeps each folder once, so each folder is swept
  // once.
  for (const auto code : {core::BaseDirectory::AppConfig, core::BaseDirectory::AppData,
                          core::BaseDirectory::AppLocalData, core::BaseDirectory::AppCache, core::BaseDirectory::AppLog})
    if (auto folder = context.folders.base(code); folder && std::find(folders.begin(), folders.end(), *folder) == folders.end())
      folders.push_back(*folder);
  std::vector<std::filesystem::path> skip;
  // The web view's folders are passed to the sweep as folders to skip.
  for (auto folder : {context.folders.web_view_data(), context.folders.web_view_cache()})
    if (folder) skip.push_back(*folder);
  // Every application folder: a write under way holds its temporary locked, whichever instance
  // (and whichever data folder) it belongs to, and what this run writes meanwhile is newer still.
  const auto started = std::chrono::system_clock::now();
  context.workers.queue([folders = std::move(folders), skip = std::move(skip), started] {
    for (const auto& folder : folders) (void)sweep_temporaries(folder, started, kSweepDepth, skip);
  });
}

bool FsService::handle(platform::MainThread, const std::string& command, core::Request& request) {
  const bool write = command == "write_text_file" || command == "write_file";
  // False tells the caller that this command does not belong to this service.
  if (!write && command != "read_text_file" && command != "mkdir" && command != "rename") return false;
  // A malformed body is refused at once, on the calling thread, and nothing is queued.
  if (write && !take_body(request)) {
    request.responder->reject({"unexpected invoke body"});
    return true;
  }
  // The context pointer is copied into the task, so the context must outlive every queued request.
  context_->workers.queue([context = context_, command, request = std::move(request)]() mutable {
    core::answer_guarded(*request.responder, [&] {
      if (command == "rename") {
        run_rename(*context, request);
      } else {
        run_single_path(*context, command, request);
      }
    });
  });
  return true;
}

void FsService::files_dropped(platform::MainThread, const std::vector<std::filesystem::path>& paths) {
  for (const auto& dropped : paths) {
    // Granted as the user named it, in the form the path check compares.
    const auto path = dropped.lexically_normal();
    std::error_code ec;
    // With an error code this call cannot throw; a path that is missing or cannot be examined
    // reads as not a file, and is granted as a folder with everything below it.
    if (std::filesystem::is_regular_file(path, ec)) {
      context_->file_scope.allow_file(path);
    } else {
      context_->file_scope.allow_directory(path, true);
    }
  }
}

}  // namespace qs::services::fs
