// A module's bitmaps in C++, from the one list of its bitmaps header
// (tarvo5_bitmaps.h, tarvo1_bitmaps.h): each row a named id for the records,
// and the rows as a table for the art tool and the tests.
#pragma once

#include <cstddef>

#include "gauges.h"

struct BitmapRow {
    ID id;
    const char* file;  // the committed file, relative to the module's folder
    const char* name;  // the row's name, for messages
};

#define TARVO_BITMAP_CONSTANT(name, id, file) inline constexpr ID name = id;
#define TARVO_BITMAP_ROW(name, id, file) BitmapRow{id, file, #name},

// "bitmaps/<id>.bmp"
consteval bool file_is_named_by(ID id, const char* file) {
    if (id <= 0) return false;
    const char prefix[] = "bitmaps/";
    size_t at = 0;
    for (; prefix[at] != '\0'; ++at)
        if (file[at] != prefix[at]) return false;
    char digits[12] = {};
    int count = 0;
    for (ID rest = id; rest > 0; rest /= 10) digits[count++] = static_cast<char>('0' + rest % 10);
    while (count > 0)
        if (file[at++] != digits[--count]) return false;
    const char suffix[] = ".bmp";
    for (size_t i = 0; suffix[i] != '\0'; ++i)
        if (file[at++] != suffix[i]) return false;
    return file[at] == '\0';
}

template <size_t N>
consteval bool bitmap_rows_in_order(const BitmapRow (&rows)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (i > 0 && rows[i].id <= rows[i - 1].id) return false;
        if (!file_is_named_by(rows[i].id, rows[i].file)) return false;
    }
    return true;
}
