// Handle bookkeeping, pictures in and out, streams, encoder lookup, the shared instances.
#include <gtest/gtest.h>

#include "capture/selection.h"
#include "gdip_fixtures.h"

namespace {

using namespace gdiptest;

// Resetting the shared instances before and after each test means native objects made by one test
// never count in another test's live-object, block or stream tallies.
class GdipObjects : public testing::Test {
 protected:
  void SetUp() override { resetGdipInstances(); }
  void TearDown() override { resetGdipInstances(); }
};

// 5 x 3: odd width (24-bit rows need a pad byte), red, green and blue apart so that swapped
// channels or flipped rows show.
uint32_t asymmetric(int x, int y) {
  // Every pixel of the five columns and three rows differs, so a mirrored, flipped or
  // channel-swapped read changes at least one pixel; at 24 bits a row is 5 x 3 = 15 bytes, padded
  // to 16.
  static const uint32_t colours[3][5] = {{0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xABCDEF},
                                         {0x010203, 0xFEFDFC, 0x808080, 0x00FFFF, 0xFF00FF},
                                         {0x000000, 0xFFFFFF, 0x7F0000, 0x007F00, 0x00007F}};
  // y picks the row and x the column, so callers must keep y within 0..2 and x within 0..4.
  return colours[y][x];
}

// Every wrapper here is default-constructed and never created, so each delete must return false
// without reaching the native layer, leaving both the call count and the status where they were.
TEST_F(GdipObjects, DeleteWithoutANativeObjectReturnsFalseAndMakesNoCall) {
  GdipPath path;
  GdipStringFormat format;
  GdipImage image;
  GdipGraphics graphics;
  GdipPen pen;
  GdipCustomCap cap;
  GdipArrowCap arrow;
  GdipSolidBrush brush;
  GdipFont font;
  GdipFontFamily family;
  GdipStrokeMask mask;
  struct Row {
    const char* name;
    std::function<bool()> remove;
  };
  const Row rows[] = {{"deletePath", [&] { return path.deletePath(); }},
                      {"deleteFormat", [&] { return format.deleteFormat(); }},
                      {"dispose", [&] { return image.dispose(); }},
                      {"deleteGraphics", [&] { return graphics.deleteGraphics(); }},
                      {"deletePen", [&] { return pen.deletePen(); }},
                      {"deleteCap", [&] { return cap.deleteCap(); }},
                      {"deleteCap of an arrow cap", [&] { return arrow.deleteCap(); }},
                      {"deleteBrush", [&] { return brush.deleteBrush(); }},
                      {"deleteFont", [&] { return font.deleteFont(); }},
                      {"deleteFamily", [&] { return family.deleteFamily(); }},
                      {"deleteMask", [&] { return mask.deleteMask(); }}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    gdiplusStatus = 77;  // a call would overwrite it
    // Taken for each row, so a stray call by one deleter cannot be hidden among the others.
    const long long calls = gdipCallCount();
    EXPECT_FALSE(row.remove());
    EXPECT_EQ(gdipCallCount(), calls);
    EXPECT_EQ(gdiplusStatus, 77);
  }
  // Puts the status back to zero so the sentinel 77 is not left behind for later reads of
  // gdiplusStatus.
  gdiplusStatus = 0;
}

// For each kind of wrapper, a second create must release the first native object: the live count
// taken after the first create is unchanged after the second, and native keeps matching handle().
TEST_F(GdipObjects, CreatingAgainReleasesThePreviousNativeObject) {
  GdipImage image;
  // The texture brush and the graphics rows both need a loaded image, so one is loaded before the
  // table.
  ASSERT_TRUE(image.loadFromPicture(solidBmp(2, 2, 0x123456)));
  GdipPath path;
  GdipPen pen;
  GdipCustomCap cap;
  GdipArrowCap arrow;
  GdipSolidBrush solid;
  GdipTextureBrush texture;
  GdipFont font;
  GdipGraphics graphics;
  struct Row {
    const char* name;
    std::function<bool()> create;
    // Held as a reference to the base, so handle() and native are read the same way for every kind
    // of wrapper.
    const GdipObject& object;
  };
  const Row rows[] = {
      {"createPath", [&] { return path.createPath(); }, path},
      {"createSolidPen", [&] { return pen.createSolidPen(0xFF00FF00u, 3); }, pen},
      {"createCustomCap", [&] {
         // The cap's fill path holds a small triangle; the stroke path none is never created, so
         // only the fill gives the cap a shape.
         GdipPath fill, none;
         return fill.createPath() && fill.addPolygon({{0, 0}, {-1, -1}, {1, -1}}) &&
                cap.createCustomCap(fill, none, kLineCapFlat, 0);
       }, cap},
      {"createArrowCap", [&] { return arrow.createArrowCap(3, 2, true); }, arrow},
      {"createSolid", [&] { return solid.createSolid(0x80FFFFFFu); }, solid},
      {"createTexture", [&] { return texture.createTexture(image); }, texture},
      {"createFont", [&] { return font.createFont("DejaVu Sans", 12, kFontStyleBold); }, font},
      {"fromImage", [&] { return graphics.fromImage(image); }, graphics},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.create());
    // Counted after the first create, so the second create must free exactly as many natives as it
    // makes.
    const int live = gdipLiveNatives();
    const GpNative* first = row.object.handle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(row.object.native, first);
    ASSERT_TRUE(row.create());
    EXPECT_EQ(gdipLiveNatives(), live);
    // The handle may change on recreation; only the live count and the agreement of native with
    // handle() are checked.
    EXPECT_EQ(row.object.native, row.object.handle());
  }
}

// Two loads must leave one image, one memory block and one stream above the starting counts, and
// both dispose and the destructor must bring the natives and blocks back down.
TEST_F(GdipObjects, LoadingTwiceHoldsOneImageAndOneBlock) {
  const int natives = gdipLiveNatives(), blocks = gdipLiveMemoryBlocks(), streams = gdipLiveStreams();
  {
    GdipImage image;
    ASSERT_TRUE(image.loadFromPicture(solidBmp(3, 2, 0xFF0000)));
    ASSERT_TRUE(image.loadFromPicture(solidBmp(4, 4, 0x00FF00)));
    EXPECT_EQ(gdipLiveNatives(), natives + 1);
    EXPECT_EQ(gdipLiveMemoryBlocks(), blocks + 1);
    EXPECT_EQ(gdipLiveStreams(), streams + 1);
    // A width of 4 shows the second picture replaced the first, not the other way round.
    EXPECT_EQ(decodePicture(image.saveToPicture()).width, 4);

    ASSERT_TRUE(image.dispose());
    EXPECT_EQ(image.handle(), nullptr);
    EXPECT_EQ(gdipLiveNatives(), natives);
    EXPECT_EQ(gdipLiveMemoryBlocks(), blocks);
    // Loaded again so that the destructor, not dispose, must free this last image and its stream.
    ASSERT_TRUE(image.loadFromPicture(solidBmp(1, 1, 0)));
  }
  // Destroying the wrapper releases the image and its stream.
  EXPECT_EQ(gdipLiveNatives(), natives);
  EXPECT_EQ(gdipLiveMemoryBlocks(), blocks);
  EXPECT_EQ(gdipLiveStreams(), streams);
}

// The image must not depend on the caller's buffer: after the caller's pixels are overwritten and
// its bytes released, saving still gives the original picture.
TEST_F(GdipObjects, LoadingKeepsItsOwnCopyOfTheBytes) {
  const PictureBytes original = makeBmp(5, 3, 32, asymmetric);
  PictureBytes callers = original;
  GdipImage image;
  ASSERT_TRUE(image.loadFromPicture(callers));
  // The caller scribbles over its bytes and drops them.
  uint8_t* bytes = callers.mutableData();
  // Everything after kBmpHeaderSize, that is every pixel byte, is overwritten with 0x5A while the
  // header stays valid.
  std::fill(bytes + kBmpHeaderSize, bytes + callers.size(), uint8_t{0x5A});
  callers = PictureBytes();
  EXPECT_EQ(image.saveToPicture(), original);
}

// Both BMP depths must come back exactly, pad bytes included, and report the same raw format id.
TEST_F(GdipObjects, BmpPicturesComeBackByteForByte) {
  for (int bits : {32, 24}) {
    SCOPED_TRACE(bits);
    const PictureBytes bmp = makeBmp(5, 3, bits, asymmetric);
    GdipImage image;
    ASSERT_TRUE(image.loadFromPicture(bmp));
    EXPECT_EQ(image.rawFormatText(), "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}");
    const PictureBytes saved = image.saveToPicture();
    // On failure the two sizes are printed, which shows at once whether the depth or the row
    // padding changed.
    EXPECT_TRUE(saved == bmp) << "sizes " << saved.size() << " and " << bmp.size();
  }
}

TEST_F(GdipObjects, TopDownAndLowDepthBmpsAreWrittenAsOurBottomUpLayout) {
  // A top-down 32-bit picture (negative height) is read right and written bottom-up.
  PictureBytes topDown = makeBmp(5, 3, 32, [](int x, int y) { return asymmetric(x, 2 - y); });
  // Offset 22 holds the BMP height; writing -3 marks the rows as stored top-down. The pixels were
  // drawn with y reversed (2 - y), so once the sign is honoured the picture equals the bottom-up
  // pattern.
  writeU32(topDown.mutableData() + 22, static_cast<uint32_t>(-3));
  GdipImage image;
  ASSERT_TRUE(image.loadFromPicture(topDown));
  // The saved bytes must be the bottom-up 32-bit layout of the same pixels, not the top-down bytes
  // that came in.
  EXPECT_EQ(image.saveToPicture(), makeBmp(5, 3, 32, asymmetric));
}

// Rows read in place load what the 32-bit BMP of them would: the surface is loaded this way from
// a snapshot of either depth, or from the screen's crop, without that BMP being made.
TEST_F(GdipObjects, RowsLoadAsTheir32BitPictureWould) {
  // Every row source below must save as exactly this 32-bit picture.
  const PictureBytes want = makeBmp(5, 3, 32, asymmetric);
  // A 9 x 6 picture with the pattern at columns 2..6 and rows 1..3 and grey around it, so the 5 x
  // 3 crop at (2, 1) holds exactly the pattern.
  const PictureBytes wide = makeBmp(9, 6, 24, [](int x, int y) { return x >= 2 && x < 7 && y >= 1 && y < 4 ? asymmetric(x - 2, y - 1) : 0x555555u; });
  const struct {
    const char* probe;
    PictureBytes picture;
  } rows[] = {
      {"24 bits", makeBmp(5, 3, 24, asymmetric)},
      {"32 bits", want},
      {"a crop", cropPicture(wide, 2, 1, 5, 3)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.probe);
    GdipImage image;
    ASSERT_TRUE(image.loadFromRows(PictureRows(row.picture)));
    EXPECT_EQ(image.rawFormatText(), "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}");
    EXPECT_EQ(image.saveToPicture(), want);
    GdipImage loaded;
    ASSERT_TRUE(loaded.loadFromPicture(want));
    // Also compared with the same picture loaded from bytes, so both ways into an image give the
    // same result.
    EXPECT_EQ(image.saveToPicture(), loaded.saveToPicture());
  }
  GdipImage image;
  ASSERT_TRUE(image.loadFromPicture(want));
  // Empty rows fail, drop the image that was already loaded and leave an invalid-parameter status.
  EXPECT_FALSE(image.loadFromRows(PictureRows(PictureBytes())));
  EXPECT_EQ(image.handle(), nullptr);
  EXPECT_EQ(gdiplusStatus, kGdipInvalidParameter);
}

// A clone has the source's pixels and format and is its own: drawing on either leaves the other.
TEST_F(GdipObjects, AClonedImageIsACopyOfItsOwn) {
  for (int bits : {32, 24}) {
    SCOPED_TRACE(bits);
    const PictureBytes picture = makeBmp(5, 3, bits, asymmetric);
    GdipImage source, clone;
    ASSERT_TRUE(source.loadFromPicture(picture));
    ASSERT_TRUE(clone.cloneFrom(source));
    // Different handles: the clone is a native image of its own, not a second wrapper around the
    // source's.
    EXPECT_NE(clone.handle(), source.handle());
    EXPECT_EQ(clone.saveToPicture(), picture);
    GdipGraphics graphics;
    GdipPen pen;
    ASSERT_TRUE(graphics.fromImage(source));
    ASSERT_TRUE(pen.createSolidPen(0xFF00FF00u, 3));
    // A 3-wide green line across row 1 changes the source; the clone must still save the untouched
    // picture.
    ASSERT_TRUE(graphics.strokeLine(pen, 0, 1, 4, 1));
    EXPECT_NE(source.saveToPicture(), picture);
    EXPECT_EQ(clone.saveToPicture(), picture);
  }
  GdipImage nothing, clone;
  // Cloning from a wrapper with no image fails and leaves the target with no handle.
  EXPECT_FALSE(clone.cloneFrom(nothing));
  EXPECT_EQ(clone.handle(), nullptr);
}

// 16 x 16 in four flat 8 x 8 quadrants: red, green, half-transparent blue, white.
uint32_t quadrants(int x, int y) { return y < 8 ? (x < 8 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 8 ? 0x800000FFu : 0xFFFFFFFFu); }

// The quadrants as an 8-bit RGBA PNG (rows unfiltered, one zlib stream).
PictureBytes translucentPng() {
  static const uint8_t png[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0xF3, 0xFF, 0x61, 0x00, 0x00, 0x00,
      0x22, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x1F, 0x26, 0x02, 0x8E, 0x1A,
      0x30, 0x0C, 0x0C, 0x00, 0xAA, 0x69, 0xC0, 0x87, 0xFF, 0x13, 0x00, 0xA3, 0x06, 0x0C, 0x0B, 0x03, 0x00, 0xF1,
      0x2E, 0x5D, 0xDF, 0xB6, 0xDB, 0x5C, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60,
      0x82};
  return PictureBytes(png, sizeof png);
}

// The quadrants made opaque, as a JPEG of the layer's own JPEG encoder.
PictureBytes opaqueJpeg() {
  // Finds the JPEG encoder by MIME type among the listed encoders and saves a 16 x 16 opaque BMP
  // of the quadrants through it into a memory stream.
  std::vector<ImageCodecRecord> list;
  listEncoders(list);
  const auto it = std::find_if(list.begin(), list.end(), [](auto& r) { return r.mimeType == "image/jpeg"; });
  EXPECT_NE(it, list.end());
  // With no JPEG encoder the EXPECT above has already failed; the empty result is then rejected by
  // the row's load assertion.
  if (it == list.end()) return {};
  GdipImage bmp;
  // Masking with 0xFFFFFF drops the alpha byte, so the half-transparent blue quarter becomes solid
  // blue.
  EXPECT_TRUE(bmp.loadFromPicture(makeBmp(16, 16, 32, [](int x, int y) { return quadrants(x, y) & 0xFFFFFF; })));
  MemoryStream out;
  // A null source opens an empty writable stream, which readAll later returns in full.
  out.openStream(nullptr);
  EXPECT_EQ(gdipSaveImageToStream(bmp.handle(), out.streamInterface(), textToGuid(it->clsid)), kGdipOk);
  return out.readAll();
}

TEST_F(GdipObjects, PngAndJpegPicturesAreWrittenInTheirOwnFormat) {
  struct Row {
    const char* name;
    PictureBytes input;
    const char* formatText;
    std::vector<uint8_t> magic;
    int tolerance;
  };
  // The JPEG's 8 x 8 blocks are flat, so quality 100 keeps them within a step or two.
  const Row rows[] = {
      {"PNG with a translucent quarter", translucentPng(), "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}",
       {0x89, 'P', 'N', 'G'}, 0},
      {"JPEG", opaqueJpeg(), "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}", {0xFF, 0xD8, 0xFF}, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the JPEG signature starts with 0xFF, so this tells the lossy row from the exact one.
    const bool jpeg = row.magic[0] == 0xFF;
    GdipImage image;
    ASSERT_TRUE(image.loadFromPicture(row.input));
    EXPECT_EQ(image.rawFormatText(), row.formatText);
    const PictureBytes saved = image.saveToPicture();
    ASSERT_GE(saved.size(), row.magic.size());
    // The saved bytes start with the input's own signature, so the picture is written back in the
    // format it was loaded in.
    EXPECT_TRUE(std::equal(row.magic.begin(), row.magic.end(), saved.data()));
    const DecodedPicture back = decodePicture(saved);
    ASSERT_EQ(back.width, 16);
    ASSERT_EQ(back.height, 16);
    if (jpeg && underWine()) continue;  // its JPEG encoder ignores the quality
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // The JPEG came from the quadrants with alpha dropped, so its expected pixels are the
        // quadrants forced opaque; the PNG must keep the blue quarter's 0x80 alpha exactly, with
        // tolerance 0.
        const uint32_t expected = jpeg ? quadrants(x, y) | 0xFF000000u : quadrants(x, y);
        ASSERT_LE(maxChannelDifference(back.at(x, y), expected), row.tolerance) << x << ", " << y;
      }
    }
  }
  // The skip comes after the loop, so the PNG row is fully checked before the test is marked
  // skipped.
  if (underWine()) GTEST_SKIP() << "the JPEG's pixels: Wine's GDI+ ignores the JPEG quality";
}

TEST_F(GdipObjects, NoImageGivesNoBytes) {
  GdipImage never;
  EXPECT_TRUE(never.saveToPicture().empty());
  // Saving with no image gives no bytes and leaves a failing status.
  EXPECT_NE(gdiplusStatus, kGdipOk);

  GdipImage garbage;
  // Five bytes starting with the BMP signature are too short to be a picture, so the load fails as
  // an unknown format and keeps no handle.
  const uint8_t junk[] = {'B', 'M', 1, 2, 3};
  EXPECT_FALSE(garbage.loadFromPicture(PictureBytes(junk, sizeof junk)));
  EXPECT_EQ(gdiplusStatus, kGdipUnknownImageFormat);
  EXPECT_EQ(garbage.handle(), nullptr);
  EXPECT_TRUE(garbage.saveToPicture().empty());
  EXPECT_FALSE(garbage.loadFromPicture(PictureBytes()));
}

TEST_F(GdipObjects, EncoderLookupMatchesFormatIdsExactly) {
  // Listing into a vector of 7 must return 3 and shrink it to 3, so the count comes from the
  // encoders and not from the vector's size.
  std::vector<ImageCodecRecord> list(7);
  ASSERT_EQ(listEncoders(list), 3);
  ASSERT_EQ(list.size(), 3u);
  for (const ImageCodecRecord& r : list) {
    SCOPED_TRACE(r.mimeType);
    // 38 characters is the braced registry form: 32 hex digits, 4 dashes and 2 braces.
    EXPECT_EQ(r.clsid.size(), 38u);
    EXPECT_NE(textToGuid(r.clsid), Guid{}) << r.clsid;
    EXPECT_EQ(guidToText(textToGuid(r.clsid)), r.clsid);
    // The pattern holds signatureCount signatures of signatureSize bytes each, and the mask covers
    // it byte for byte.
    EXPECT_EQ(r.signaturePattern.size(), static_cast<size_t>(r.signatureCount * r.signatureSize));
    EXPECT_EQ(r.signatureMask.size(), r.signaturePattern.size());
    // Each encoder must be found again from its own format id.
    EXPECT_EQ(encoderForFormat(r.formatId), r.clsid);
  }
  // The format id that BMP loads report maps to this encoder's clsid.
  EXPECT_EQ(encoderForFormat("{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}"), "{557CF400-1A04-11D3-9A73-0000F81EF32E}");
  EXPECT_EQ(encoderForFormat("{b96b3cab-0728-11d3-9d7b-0000f81ef32e}"), "");  // not the same text
  EXPECT_EQ(encoderForFormat("{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}"), "");  // a format nobody writes
  EXPECT_EQ(encoderForFormat(""), "");
}

TEST_F(GdipObjects, GuidTextIsTheRegistryForm) {
  // Data1..Data3 are stored little-endian: the text shows them most significant byte first.
  const Guid bytes = {0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07, 0x09, 0x0A, 0xAB, 0xCD, 0xEF, 0x10, 0x20, 0x30};
  EXPECT_EQ(guidToText(bytes), "{01020304-0506-0708-090A-ABCDEF102030}");
  EXPECT_EQ(textToGuid("{01020304-0506-0708-090A-ABCDEF102030}"), bytes);
  // Lower-case hex parses to the same bytes, even though encoderForFormat compares the text
  // exactly.
  EXPECT_EQ(textToGuid("{01020304-0506-0708-090a-abcdef102030}"), bytes);
  EXPECT_EQ(guidToText(Guid{}), "{00000000-0000-0000-0000-000000000000}");

  // Each text parses to Guid{}: empty, braces missing, last group one digit short, one digit long,
  // a non-hex digit, dashes in the wrong places, wrong brackets.
  const char* malformed[] = {"",
                             "01020304-0506-0708-090A-ABCDEF102030",
                             "{01020304-0506-0708-090A-ABCDEF10203}",
                             "{01020304-0506-0708-090A-ABCDEF1020300}",
                             "{01020304-0506-0708-090A-ABCDEF10203G}",
                             "{0102030405-06-0708-090A-ABCDEF102030}",
                             "(01020304-0506-0708-090A-ABCDEF102030)"};
  for (const char* text : malformed) EXPECT_EQ(textToGuid(text), Guid{}) << text;
}

TEST_F(GdipObjects, MemoryStreamsFreeTheirMemoryOnce) {
  const int blocks = gdipLiveMemoryBlocks(), streams = gdipLiveStreams();
  {
    MemoryStream s;
    // Before any open, the stream reads as empty.
    EXPECT_TRUE(s.readAll().empty());
    const PictureBytes bytes = solidBmp(2, 2, 0x010203);
    ASSERT_NE(s.openStream(&bytes), nullptr);
    EXPECT_EQ(s.readAll(), bytes);
    // Opened on the caller's bytes, the stream reads them in place: its address is the vector's
    // own data.
    EXPECT_EQ(s.address, bytes.data());
    ASSERT_NE(s.openStream(nullptr), nullptr);  // closes the first
    EXPECT_EQ(gdipLiveMemoryBlocks(), blocks + 1);
    EXPECT_TRUE(s.readAll().empty());
    // Two writes append: the second copy must follow the first, so the write position is kept
    // between calls.
    writeStream(s.streamInterface(), bytes);
    writeStream(s.streamInterface(), bytes);
    const PictureBytes twice = s.readAll();
    ASSERT_EQ(twice.size(), 2 * bytes.size());
    EXPECT_TRUE(std::equal(bytes.data(), bytes.data() + bytes.size(), twice.data() + bytes.size()));
    s.closeStream();
    // Closing twice must free the block only once, so the count comes back to the start and not
    // below it.
    s.closeStream();
    EXPECT_EQ(gdipLiveMemoryBlocks(), blocks);
    EXPECT_EQ(s.streamInterface(), nullptr);
    // Left open so that the destructor must close it and release both the block and the stream.
    ASSERT_NE(s.openStream(&bytes), nullptr);
  }
  EXPECT_EQ(gdipLiveMemoryBlocks(), blocks);
  EXPECT_EQ(gdipLiveStreams(), streams);
}

TEST_F(GdipObjects, ResetLeavesTheSharedInstancesWithoutNativeObjects) {
  const int natives = gdipLiveNatives(), blocks = gdipLiveMemoryBlocks();
  // Each shared instance gets a native object, some built from others: the texture from the mosaic
  // image, the pen from that brush, the head cap from capPath.
  ASSERT_TRUE(workImage.loadFromPicture(solidBmp(4, 3, 0xFFFFFF)));
  ASSERT_TRUE(baseImage.loadFromPicture(solidBmp(4, 3, 0xFFFFFF)));
  ASSERT_TRUE(mosaicImage.loadFromPicture(solidBmp(4, 3, 0x808080)));
  ASSERT_TRUE(workGraphics.fromImage(workImage));
  ASSERT_TRUE(mosaicBrush.createTexture(mosaicImage));
  ASSERT_TRUE(strokePen.createBrushPen(mosaicBrush, 4));
  ASSERT_TRUE(arrowTailCap.createArrowCap(2, 2, true));
  ASSERT_TRUE(capPath.createPath());
  ASSERT_TRUE(capPath.addPolygon({{0, 0}, {-1, -1}, {1, -1}}));
  GdipPath noStroke;
  ASSERT_TRUE(arrowHeadCap.createCustomCap(capPath, noStroke, kLineCapFlat, 0));
  ASSERT_TRUE(textBrush.createSolid(0xFF000000u));
  ASSERT_TRUE(textFont.createFont(installedFace(), 12, 0));
  ASSERT_TRUE(highlightMask.createMask(workImage));
  EXPECT_FALSE(mosaicImage.loadFromPicture(PictureBytes()));  // a failed load keeps its stream open

  resetGdipInstances();
  const GdipObject* all[] = {&mosaicImage, &workImage, &baseImage, &workGraphics, &strokePen, &arrowTailCap,
                             &mosaicBrush, &capPath, &arrowHeadCap, &textBrush, &textFont, &highlightMask};
  for (const GdipObject* object : all) {
    EXPECT_EQ(object->handle(), nullptr);
    EXPECT_EQ(object->native, nullptr);
  }
  // The arrow cap and texture brush each keep an extra native pointer, which the reset must clear
  // as well.
  EXPECT_EQ(arrowTailCap.arrowNative, nullptr);
  EXPECT_EQ(mosaicBrush.brushNative, nullptr);
  EXPECT_EQ(gdipLiveNatives(), natives);
  EXPECT_EQ(gdipLiveMemoryBlocks(), blocks);
  // The reset ends with an OK status even though the load just before it failed.
  EXPECT_EQ(gdiplusStatus, kGdipOk);
}

}  // namespace
