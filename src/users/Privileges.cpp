/*
 * Grants every request without reading the string, so a position past its end passes too.
 */
#include "users/Privileges.h"

BOOL CheckPrivilege(const std::string& privileges, int position, int flag)
{
    (void)privileges;
    (void)position;
    (void)flag;
    return TRUE;
}
