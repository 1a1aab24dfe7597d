// A program under measurement (the product, or the bare window that is its baseline) started
// with the page driver and the figures' probe, and the page scripts the figures run in it.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "driver/product_process.h"

namespace qs::bench {

struct Setup {
  std::filesystem::path page;      // the built page folder (for the bare window and file sizes)
  std::filesystem::path baseline;  // the bare window's executable
  std::filesystem::path product;   // the product executable; empty: the one this build made
  int pairs = 5;
  int kamikaze_minutes = 2;
  int memory_minutes = 45;
  std::string memory_penalty = "glitch";
  std::string memory_sound = "alarm";
};

class Page {
 public:
  /** The product in `home`, or with `bare_window` the baseline window showing the built page (or
   *  the page in `bare_folder`, when one is given). */
  Page(const Setup& setup, const std::filesystem::path& home, bool bare_window = false,
       std::map<std::string, std::string> env = {}, const std::filesystem::path& bare_folder = {});
  /** Ends the program and the helper processes it started, so that none runs on into the next
   *  round or writes into a home that is being removed. */
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  /** Wall-clock milliseconds since the epoch when the program was started. */
  double started_at() const { return started_at_; }
  testing::ProductProcess& process() { return *process_; }

  /**
   * Runs `body` as an async function in the page with the probe's helpers in scope (one, frames,
   * until, marks, requests, bodies, intervals); throws with the page's error.
   */
  nlohmann::json run(const std::string& body, std::chrono::milliseconds timeout = std::chrono::minutes(2));

  /**
   * Waits until the setup screen has been painted; returns that moment in wall-clock ms. Retries
   * while the page is still loading, so it never returns before the screen's start button exists.
   */
  double wait_setup_painted(std::chrono::milliseconds timeout = std::chrono::seconds(90));

 private:
  std::unique_ptr<testing::ProductProcess> process_;
  double started_at_ = 0;
};

/** Wall-clock milliseconds since the epoch, the clock of the probe's marks. */
double wall_ms();

/** A fresh home with the given settings file (none when empty). */
std::filesystem::path fresh_home(const std::string& settings_json = "");

/** The data folder of the product's page below a home. */
std::filesystem::path page_data(const std::filesystem::path& home);

}  // namespace qs::bench
