/*
 * Program entry point, handing control straight to the application's entry function.
 */
#include "app/run.h"

int main() { qs::app_entry(); }
