#pragma once

#include "platform/db/dberror.h"

// Runs `f` and returns the DbError number it threw (0 when it did not throw).
template <typename F>
int errorNumber(F &&f)
{
    try {
        f();
    } catch (const platform::db::DbError &e) {
        return e.number();
    }
    return 0;
}
