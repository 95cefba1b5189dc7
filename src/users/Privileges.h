#pragma once
// The rights check of the users component. This program has no user accounts: nobody logs
// in, the session's privilege string stays empty and every right is granted, so closing
// always goes on and the save question is always asked when data changed.
#include "platform/Types.h"

#include <string>

// Positions the close asks: whether the program may be left at all (flag 1), and whether
// changed data may be saved before it goes (flag 0).
constexpr int PRIVILEGE_EXIT = 6;
constexpr int PRIVILEGE_SAVE = 2;

// TRUE when the privilege string grants the right at that position; always TRUE here.
BOOL CheckPrivilege(const std::string& privileges, int position, int flag);
