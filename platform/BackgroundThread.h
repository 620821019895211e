#pragma once

// Work the user started beside a running measurement (reading a recording back) must never
// delay the device link: the calling thread gets the smallest share of the processor that
// still lets it finish, so the link's and the window's threads always run first.
namespace BackgroundThread {

// Lowers the calling thread; true when the system took it.
bool yieldToOthers();

} // namespace BackgroundThread
