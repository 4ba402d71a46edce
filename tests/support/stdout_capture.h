// Catching what the program writes on standard output while a piece of it runs.
#pragma once

#include <functional>
#include <string>

// What standard output received while `work` ran. It is read without flushing stdout first,
// so only what the program flushed itself shows.
std::string printedBy(const std::function<void()>& work);
