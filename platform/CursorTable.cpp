/*
 * Keeps cursors in one map by slot number; setting an empty optional removes the slot, so that get
 * gives the arrow again.
 */
#include "CursorTable.h"

namespace CursorTable {

namespace {

std::map<int, QCursor>& cursors()
{
    // Made on first use, so no caller can come before it.
    static std::map<int, QCursor> table;
    return table;
}

} // namespace

void set(int slot, std::optional<QCursor> cursor)
{
    if (cursor)
        cursors().insert_or_assign(slot, *cursor);
    else
        cursors().erase(slot);
}

QCursor get(int slot)
{
    const auto found = cursors().find(slot);
    return found == cursors().end() ? QCursor(Qt::ArrowCursor) : found->second;
}

bool holds(int slot)
{
    return cursors().contains(slot);
}

} // namespace CursorTable
