/*
 * Checks dimPicture and assignLayers. dimPicture scales each colour byte of a 24-bit bottom-up BMP
 * to floor(byte x percent / 100). It copies the headers and row padding unchanged and leaves the
 * source alone. It answers the empty picture for malformed or 32-bit input. assignLayers gives
 * each global sprite on mainStage its layer and a paint order, from the backdrop first to the tip
 * last.
 */
#include <gtest/gtest.h>

#include "state/globals.h"
#include "art.h"
#include "capture/snapshot.h"

// Width 5 at 3 bytes a pixel is 15 bytes, padded to 16, so byte 15 of every stored row is padding.
TEST(DimPicture, EveryChannelDropsToFloorOfFortyPercent) {
  // Width 5 at 24 bits leaves one padding byte a row; make the padding non-zero to see it copied.
  PictureBytes src = bmpFromArt({"wabcd", "zzzzz"}, {{'w', rgb(255, 255, 255)}, {'a', rgb(2, 3, 4)},
                                                      {'b', rgb(1, 0, 5)}, {'c', rgb(100, 101, 102)},
                                                      {'d', rgb(254, 253, 252)}, {'z', 0}});
  src.mutableData()[54 + 15] = 0xAB;
  src.mutableData()[54 + 16 + 15] = 0xCD;
  const PictureBytes out = dimPicture(src, 40);
  ASSERT_EQ(out.size(), src.size());
  EXPECT_TRUE(std::equal(src.data(), src.data() + 54, out.data())) << "headers byte for byte";
  EXPECT_EQ(out.data()[54 + 15], 0xAB);
  EXPECT_EQ(out.data()[54 + 16 + 15], 0xCD);
  // At 40 %, 255 gives 10200 / 100 = 102, 3 gives 120 / 100 = 1, and 2 gives 80 / 100 = 0. 254,
  // 253 and 252 give 101, 101 and 100, which shows the result is truncated, not rounded.
  const uint32_t want[] = {rgb(102, 102, 102), rgb(0, 1, 1), rgb(0, 0, 2), rgb(40, 40, 40), rgb(101, 101, 100)};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(bmpPixel(out, x, 0), want[x]) << x;
  // Every byte of the pixel area, checked against the rule itself.
  for (size_t i = 54; i < src.size(); ++i) {
    const bool padding = (i - 54) % 16 == 15;
    EXPECT_EQ(out.data()[i], padding ? src.data()[i] : src.data()[i] * 40 / 100) << i;
  }
  EXPECT_EQ(bmpPixel(src, 0, 0), rgb(255, 255, 255)) << "the source is untouched";
}

// The image-size field at offset 34 is what the row stride is judged by. Zero is refused. 9 bytes
// over 3 rows leaves 3 a row, fewer than 3 pixels need. 1200 claims more than the buffer holds.
// The 60-byte copy keeps only 6 pixel bytes. The 32-bit picture is refused for its depth alone.
TEST(DimPicture, BadHeadersGiveTheEmptyPicture) {
  PictureBytes noImageSize = solidBmp(3, 3, rgb(9, 9, 9));
  writeU32(noImageSize.mutableData() + 34, 0);
  PictureBytes strideTooSmall = solidBmp(3, 3, rgb(9, 9, 9));
  writeU32(strideTooSmall.mutableData() + 34, 3 * 3);  // 3 bytes a row for 3 pixels
  PictureBytes strideBeyondData = solidBmp(3, 3, rgb(9, 9, 9));
  writeU32(strideBeyondData.mutableData() + 34, 3 * 400);
  PictureBytes truncated(solidBmp(3, 3, 0).data(), 60);
  const PictureBytes cases[] = {PictureBytes(), noImageSize, strideTooSmall, strideBeyondData, truncated,
                                solidBmp(3, 3, 0, 32)};
  for (const PictureBytes& c : cases) EXPECT_TRUE(dimPicture(c, 40).empty());
}

TEST(AssignLayers, PutsEverySpriteOnItsLayerInOrder) {
  // Global state and the stage are reset first, so the sprite ids come only from the creations
  // below.
  resetProgramState();
  mainStage.reset(10, 10);
  auto make = [] { return mainStage.createSprite(0, 0); };
  selectionSprite = make();
  backdropSprite = make();
  tipSprite = make();
  for (int& id : frameSprites) id = make();
  for (int& id : magnifierSprites) id = make();
  for (int& id : toolbarSprites) id = make();
  for (int& id : panelSprites) id = make();
  assignLayers();

  EXPECT_EQ(mainStage.spriteLayer(backdropSprite), 1);
  EXPECT_EQ(mainStage.spriteLayer(selectionSprite), 2);
  EXPECT_EQ(mainStage.spriteLayer(frameSprites[11]), 3);
  EXPECT_EQ(mainStage.spriteLayer(magnifierSprites[0]), 4);
  EXPECT_EQ(mainStage.spriteLayer(magnifierSprites[1]), 5);
  EXPECT_EQ(mainStage.spriteLayer(magnifierSprites[2]), 6);
  EXPECT_EQ(mainStage.spriteLayer(toolbarSprites[14]), 7);
  EXPECT_EQ(mainStage.spriteLayer(toolbarSprites[15]), 8);
  EXPECT_EQ(mainStage.spriteLayer(panelSprites[48]), 9);
  EXPECT_EQ(mainStage.spriteLayer(panelSprites[20]), 11);
  EXPECT_EQ(mainStage.spriteLayer(panelSprites[35]), 12);
  EXPECT_EQ(mainStage.spriteLayer(panelSprites[34]), 13);
  EXPECT_EQ(mainStage.spriteLayer(tipSprite), 14);

  // Within a layer, later assignments paint above earlier ones.
  const auto& order = mainStage.paintOrder();
  // The position of a sprite in the paint order; a sprite not found would give order.size().
  auto at = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
  EXPECT_LT(at(toolbarSprites[13]), at(toolbarSprites[15]));
  EXPECT_LT(at(panelSprites[49]), at(panelSprites[1]));
  EXPECT_LT(at(panelSprites[42]), at(panelSprites[43]));
  EXPECT_LT(at(panelSprites[0]), at(panelSprites[48]));
  EXPECT_EQ(order.front(), backdropSprite);
  EXPECT_EQ(order.back(), tipSprite);
}

// 86 x 3 = 258 bytes fill one row, with 2 padding bytes left unchecked. Bytes 256 and 257 wrap to
// 0 and 1, which the i & 0xff in the expectation matches. Every percent from 0 to 100 must give
// the exact floor, for example 255 at 99 % gives 25245 / 100 = 252.
TEST(DimPicture, EveryByteValueAtEveryPercentIsTheFloor) {
  // 86 pixels x 3 channels hold every byte value 0..255 (and a little more).
  PictureBytes picture = makeBlankBmp(86, 1, 24);
  uint8_t* d = picture.mutableData();
  for (int i = 0; i < 258; ++i) d[kBmpHeaderSize + i] = static_cast<uint8_t>(i);
  for (int percent = 0; percent <= 100; ++percent) {
    const PictureBytes out = dimPicture(picture, percent);
    ASSERT_EQ(out.size(), picture.size());
    for (int i = 0; i < 258; ++i)
      ASSERT_EQ(out.data()[kBmpHeaderSize + i], (i & 0xff) * percent / 100) << "byte " << i << " at " << percent << " %";
  }
}
