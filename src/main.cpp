#include "lib/run.h"

int main() { qs::app_entry(); }
