#include "services/fs/fs_service.h"

#include "services/fs/file_ops.h"
#include "services/fs/path_check.h"

namespace qs::services::fs {
namespace {

// File contents arrive as a raw body; an argument record holding an array of byte values is the
// same content in JSON form. Anything else is not a file body.
bool take_body(core::Request& request) {
  if (std::holds_alternative<core::RawBody>(request.payload)) return true;
  const auto& json = std::get<nlohmann::json>(request.payload);
  if (!json.is_array()) return false;
  core::RawBody body;
  body.bytes.reserve(json.size());
  for (const auto& v : json) {
    if (!v.is_number_unsigned() || v.get<unsigned>() > 255) return false;
    body.bytes.push_back(static_cast<std::uint8_t>(v.get<unsigned>()));
  }
  request.payload = std::move(body);
  return true;
}

}  // namespace

bool FsService::handle(platform::MainThread, const std::string& command, core::Request& request) {
  enum class Op { Read, Mkdir, Write };
  Op op;
  if (command == "read_text_file") {
    op = Op::Read;
  } else if (command == "mkdir") {
    op = Op::Mkdir;
  } else if (command == "write_text_file" || command == "write_file") {
    op = Op::Write;
    if (!take_body(request)) {
      request.responder->reject({"unexpected invoke body"});
      return true;
    }
  } else {
    return false;
  }

  context_->workers.queue([this, op, request = std::move(request)]() mutable {
    auto checked = check_path(request, context_->folders, context_->file_scope);
    if (!checked) {
      request.responder->reject(checked.error());
      return;
    }
    const auto& path = *checked;
    switch (op) {
      case Op::Read: {
        auto bytes = read_whole_file(path.resolved, path.requested);
        if (!bytes) {
          request.responder->reject(bytes.error());
        } else {
          request.responder->resolve_bytes(std::move(bytes).value());
        }
        return;
      }
      case Op::Mkdir:
        if (auto error = make_directory(path.resolved, path.options.recursive, path.requested)) {
          request.responder->reject(*error);
        } else {
          request.responder->resolve(nullptr);
        }
        return;
      case Op::Write: {
        const auto& body = std::get<core::RawBody>(request.payload).bytes;
        if (auto error = write_whole_file(path.resolved, body, path.options.create, path.options.append,
                                          path.requested)) {
          request.responder->reject(*error);
        } else {
          request.responder->resolve(nullptr);
        }
        return;
      }
    }
  });
  return true;
}

void FsService::files_dropped(platform::MainThread, const std::vector<std::filesystem::path>& paths) {
  for (const auto& dropped : paths) {
    std::error_code ec;
    const auto path = std::filesystem::weakly_canonical(dropped, ec);
    const auto& granted = ec ? dropped : path;
    if (std::filesystem::is_regular_file(granted, ec)) {
      context_->file_scope.allow_file(granted);
    } else {
      context_->file_scope.allow_directory(granted, true);
    }
  }
}

}  // namespace qs::services::fs
