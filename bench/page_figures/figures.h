// The families of page and process figures; each prints its own lines.
#pragma once

#include "page.h"

namespace qs::bench {

/** Start to the painted setup screen and idle memory beside the bare window; the script parsed
 *  before the setup screen; "Start writing" to the focused editor once the prefetch has run. */
void start_figures(const Setup& setup);

/** saveSession beside one plain write of the same bytes, and the summary's history after
 *  "End session" beside a plain read and write, at 10, 100, 1,000 and 5,000 stored sessions. */
void save_figures(const Setup& setup);

/** A session ended over a sessions.json nested 10,000 and 100,000 deep beside one over a list of
 *  two records: the save, the summary's history, and the longest the page went unanswering. */
void deep_list_figures(const Setup& setup);

/** At 1k, 10k and 100k words: a keystroke through the page beside the bare editor's
 *  transaction (its own time and the web process's main-thread CPU), and the autosave write
 *  beside one plain write of the same bytes. */
void typing_figures(const Setup& setup);

/** Idle CPU on the setup screen beside the bare window. */
void idle_figures(const Setup& setup);

/** A 100 MiB file written through the page beside a direct write, and the host's peak memory
 *  during it beside the body's size. */
void write_figures(const Setup& setup);

/** Descriptors and threads over a stretch of kamikaze beside the same product idle on its setup
 *  screen. */
void kamikaze_figures(const Setup& setup);

/** The web process's memory after a forced collection through long sessions in zen, pressure
 *  and kamikaze, typed into every 30 s, beside the same product idle on its setup screen. */
void memory_figures(const Setup& setup);

}  // namespace qs::bench
