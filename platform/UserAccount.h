#pragma once

#include <QString>

// The account the program runs under, as a name that tells it from every other account on
// the computer (the login name; on Unix the numeric user id where the name is unknown).
namespace UserAccount {

QString currentName();

} // namespace UserAccount
