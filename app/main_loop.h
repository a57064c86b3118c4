// The main loop: one iteration per frame until the show ends.
#pragma once

[[noreturn]] void RunMainLoop();
