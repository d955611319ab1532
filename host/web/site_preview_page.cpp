// The page program's answer for / in place of the live preview's page: the
// site's own index.html is that page, so the program need not carry it.
namespace gh {
extern const unsigned char kPreviewPage[];
extern const unsigned long kPreviewPageSize;
const unsigned char kPreviewPage[] =
    "<!doctype html><meta charset=utf-8><title>Tarvo</title>"
    "<p>This host runs in the page: the page is the site's index.html.</p>\n";
const unsigned long kPreviewPageSize = sizeof kPreviewPage - 1;
}  // namespace gh
