// An imported PSD document made current: the layer-less file's layer and image
// share id 1 before installation, and installation keeps every pixel.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "io/psd_import.hpp"
#include "psd/psd_test_writer.hpp"

namespace morv {
namespace {

using test::raw_channel;
using test::TestLayer;
using test::TestPsd;
using test::write_test_psd;

TEST(PsdInstall, ImportedDocumentsInstallWithTheirPixels) {
  TestPsd layered;
  for (int i = 0; i < 2; ++i) {
    TestLayer layer;
    // Layers start at x = -3 and -2, left of the page, so positions must survive as they are,
    // without being held to the canvas.
    layer.left = -3 + i;
    layer.right = layer.left + 2;
    layer.bottom = 1;
    layer.name = i == 0 ? "bas" : "haut";
    // Channel 0 is red and -1 is transparency in a PSD file; the second pixel of each layer is
    // fully transparent.
    layer.channels = {{0, raw_channel({10, 20})}, {-1, raw_channel({255, 0})}};
    layered.layers.push_back(layer);
  }
  TestPsd layerless;
  layerless.width = 2;
  layerless.height = 1;
  // Six bytes for 2 × 1 pixels, three colour values each.
  layerless.merged = raw_channel({1, 2, 3, 4, 5, 6});
  for (const TestPsd& psd : {layered, layerless}) {
    Result<Document> doc = import_psd_bytes(write_test_psd(psd));
    ASSERT_TRUE(doc) << doc.error();
    // Kept aside as the reference for names, positions and pixels, whatever installation does to
    // ids.
    const Document imported = *doc;
    App app;
    EXPECT_TRUE(install_document(app, *doc).clean());
    const Document& installed = app.document;
    ASSERT_EQ(installed.layers.size(), imported.layers.size());
    EXPECT_EQ(installed.active_layer, imported.layers.size() - 1);
    uint64_t largest_image_id = 0;
    for (size_t i = 0; i < installed.layers.size(); ++i) {
      // Layer ids are dealt again from 1 in list order, and the last layer becomes the active one.
      EXPECT_EQ(installed.layers[i].id, i + 1);
      EXPECT_EQ(installed.layers[i].name, imported.layers[i].name);
      ASSERT_EQ(installed.layers[i].images.size(), 1u);
      const ImageItem& image = installed.layers[i].images[0];
      EXPECT_EQ(image.pos, imported.layers[i].images[0].pos);
      EXPECT_TRUE(same_pixels(image.pixels, imported.layers[i].images[0].pixels));
      largest_image_id = std::max(largest_image_id, image.id);
    }
    // The next id must lie above every image's, or a new element would share the id of an imported
    // one.
    EXPECT_GT(app.next_element_id, largest_image_id);
  }
}

}  // namespace
}  // namespace morv
