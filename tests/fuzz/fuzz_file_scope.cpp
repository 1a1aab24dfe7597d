// libFuzzer target for the way from a page's file request to the disk: the real rules behind the
// real gates, the real path check and the real file operations, one after another on one thread,
// over the tree of link_tree.h (the writer's links may be followed; the canary and the web view's
// data must never be reached, and nothing may appear outside the scope and the writer's folders).
// fuzz_router_files sends whole requests through the router, on two threads at once.
//
// Input: operations separated by 0xFF: an operation byte, a base-folder byte, and each path as a
// byte that picks one of the tree's ways in or out, followed by tokens (bytes below the
// vocabulary's size stand for its words, others for themselves); a rename's two paths are
// separated by 0xFE.
//   fuzz_file_scope -max_total_time=60 -max_len=512
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "access/access_policy.h"
#include "core/folders.h"
#include "link_tree.h"
#include "services/fs/file_ops.h"
#include "services/fs/path_check.h"

namespace {

using namespace qs;
using fuzzing::LinkTree;

struct World {
  LinkTree tree;
  core::AppFolders folders{"com.vorn.quillstreak"};
  std::shared_ptr<const core::AccessPolicy> policy = access::make_access_policy().value();
  std::unique_ptr<core::RequestGate> gate = policy->request_gate("quillstreak://localhost");
  std::unique_ptr<core::FileScopeGate> scope = policy->file_scope(folders);

  World() {
    // As the application sets it up: the web view's data is no file command's, and a file picked
    // in the save dialog is granted alone.
    scope->forbid_directory(*folders.web_view_data());
    scope->forbid_directory(*folders.web_view_cache());
    scope->allow_file(tree.exports / "story.docx");
  }
};

World& world() {
  static World w;
  return w;
}

std::optional<int> base_from(unsigned char byte) {
  static const int kBases[] = {14, 15, 16, 17, 13, 4, 6, 12, 21};
  if (byte % 10 == 9) return std::nullopt;
  return kBases[byte % 10];
}

void run_one(const World& w, std::string_view op) {
  if (op.size() < 2) return;
  const auto kind = static_cast<unsigned char>(op[0]) % 7;
  const auto base = base_from(static_cast<unsigned char>(op[1]));
  const std::string_view rest = op.substr(2);
  static const char* kCommands[] = {"plugin:fs|read_text_file", "plugin:fs|write_text_file", "plugin:fs|write_text_file",
                                    "plugin:fs|mkdir", "plugin:fs|mkdir", "plugin:fs|write_file", "plugin:fs|rename"};
  const auto admission = w.gate->check(kCommands[kind], {"main", "main", "quillstreak://localhost"});
  if (!admission) LinkTree::escaped("the rules refused one of the page's own commands");

  const auto check = [&](std::string_view tokens) {
    return services::fs::check_path(w.tree.path_from(tokens), base, w.folders, *w.scope, admission->get());
  };
  if (kind == 6) {
    const auto split = rest.find('\xFE');
    const auto from = check(rest.substr(0, split));
    const auto to = check(split == std::string_view::npos ? std::string_view() : rest.substr(split + 1));
    if (from && to) (void)services::fs::rename_entry(*from, *to);
    return;
  }
  const auto path = check(rest);
  if (!path) return;
  const std::vector<std::uint8_t> body{'w', 'r', 'o', 't', 'e'};
  switch (kind) {
    case 0: {
      const auto bytes = services::fs::read_whole_file(*path);
      if (bytes) LinkTree::check_answer({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
      break;
    }
    case 1: (void)services::fs::write_whole_file(*path, body, true, false); break;
    case 2: (void)services::fs::write_whole_file(*path, body, true, true); break;
    case 3: (void)services::fs::make_directory(*path, true); break;
    case 4: (void)services::fs::make_directory(*path, false); break;
    case 5: (void)services::fs::write_whole_file(*path, body, false, false); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const World& w = world();
  w.tree.build();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const auto end = rest.find('\xFF');
    run_one(w, rest.substr(0, end));
    w.tree.check_untouched();
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return 0;
}
