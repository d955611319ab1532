/*
 * Stores renders under their pixel hash and later uses them to picture what changed in an image.
 * keep_known_render fills the `known` folder, and write_golden_difference looks there for the
 * render of the expected hash. If it finds a usable one it writes three pictures, otherwise just
 * the new one. Failures to create a folder or write a picture give false.
 */
#include "cli/golden_diff.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "draw/image_diff.h"
#include "draw/png.h"
#include "draw/png_read.h"
#include "os/files.h"

namespace gh {
namespace {

// Both the writer and the reader of kept renders build their path here. With the hash in the name,
// renders of one entry with different hashes do not replace each other.
std::string known_path(const std::string& dir, const std::string& name, const std::string& hash) {
    return dir + "/known/" + name + "-" + hash + ".png";
}

// Sixteen lowercase hex digits with leading zeros: 255 gives "00000000000000ff". Hashes are
// compared as text, so an expected hash must have this form to match.
std::string hash_text(const Image& image) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(pixel_hash(image)));
    return text;
}

}  // namespace

// A file already at the path counts as success without a look at its contents. Nor is `hash`
// compared with `image` here; the check comes when the render is read back.
bool keep_known_render(const std::string& dir, const std::string& name, const std::string& hash, const Image& image,
                       const std::vector<InputFile>& inputs, std::string* error) {
    const std::string path = known_path(dir, name, hash);
    if (file_exists(path)) return true;
    return make_folder(dir + "/known", error) && write_png(image, path, error, &inputs);
}

// A missing kept render is no failure: the result is true, with a shorter report. `*report` is set
// only on the paths that return true.
bool write_golden_difference(const std::string& dir, const std::string& name, const std::string& expected_hash,
                             const Image& image, const std::vector<InputFile>& inputs, std::string* report,
                             std::string* error) {
    if (!make_folder(dir, error)) return false;
    const std::string new_path = dir + "/" + name + ".new.png";
    if (!write_png(image, new_path, error, &inputs)) return false;
    // A kept render counts only if its pixels still give the list's hash.
    std::optional<Image> expected;
    const std::string kept = known_path(dir, name, expected_hash);
    if (file_exists(kept)) {
        // No error text is asked for, because an unreadable kept file is treated like an absent
        // one.
        expected = read_png(kept, nullptr);
        if (expected && hash_text(*expected) != expected_hash) expected.reset();
    }
    if (!expected) {
        *report = "    new " + new_path + "; no render with hash " + expected_hash + " is kept in " + dir +
                  "/known (a run of golden --diff while the list's hash held keeps one)\n";
        return true;
    }
    const std::string expected_path = dir + "/" + name + ".expected.png";
    const std::string diff_path = dir + "/" + name + ".diff.png";
    const ImageDifference d = difference(*expected, image);
    // Stops at the first picture that cannot be written; those written before it, such as the new
    // render, stay in the folder.
    if (!write_png(*expected, expected_path, error, &inputs) || !write_png(d.picture, diff_path, error, &inputs))
        return false;
    *report = "    expected " + expected_path + "\n    new      " + new_path + "\n    diff     " + diff_path + ": " +
              std::to_string(d.changed) + " pixels changed";
    // When the sizes differ the report gives both, as in "(size 100x80 -> 120x80)". Otherwise it
    // gives the changed area as left, top, width and height, as in "within 10,20 30x40".
    if (expected->width() != image.width() || expected->height() != image.height())
        *report += " (size " + std::to_string(expected->width()) + "x" + std::to_string(expected->height()) + " -> " +
                   std::to_string(image.width()) + "x" + std::to_string(image.height()) + ")";
    else
        *report += " within " + std::to_string(d.left) + "," + std::to_string(d.top) + " " + std::to_string(d.width) +
                   "x" + std::to_string(d.height);
    *report += "\n";
    return true;
}

}  // namespace gh
