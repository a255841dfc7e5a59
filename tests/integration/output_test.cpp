// Save and copy on the fake platform: a region is framed, the editing entered as the save and
// copy buttons' press does, then the picture leaves through the dialog or the clipboard.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "annotation/undo_history.h"
#include "app/capture_window.h"
#include "app/editing_session.h"
#include "art.h"
#include "fake_platform.h"
#include "output/copy.h"
#include "output/save.h"
#include "scratch_folder.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "ui/image_codecs.h"

namespace {

// Reads the whole file as raw bytes; a path that cannot be opened gives an empty string, which the
// signature and emptiness checks below then fail on.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test starts in editing on a 100 x 50 region of the pattern screen, with the desktop set to
// a fresh scratch folder so the dialog's proposed folder and every written file can be checked
// there.
class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = makeScratchFolder("orvex-save");
    ASSERT_FALSE(dir.empty());
    fake.width = 320;
    fake.height = 240;
    fake.screen = patternBmp(320, 240);
    fake.desktop = dir;
    startProgram();
    // A region from (30, 40) to (129, 89), 100 x 50; then the save or copy button's press.
    fake.press(PointerButton::Left, 30, 40);
    // The corners are inclusive: 129 - 30 + 1 = 100 wide and 89 - 40 + 1 = 50 high.
    fake.release(PointerButton::Left, 129, 89);
    fake.advance(10);
    ASSERT_EQ(editorState.mode, kModeEdit);
    enterEditing();
    // The single history entry is the snapshot that saving and copying read as the picture.
    ASSERT_EQ(undoHistory.entries.size(), 1u);
  }
  // Removing the folder after each test keeps files() from seeing what an earlier test wrote.
  void TearDown() override { removeScratchFolder(dir); }

  std::vector<std::string> files() const { return folderEntries(dir); }
  // The decoded picture shows the framed region of the screen.
  void expectRegion(const DecodedPicture& p) {
    ASSERT_EQ(p.width, 100);
    ASSERT_EQ(p.height, 50);
    // Samples every 7th row and 9th column, e.g. (9, 7) against patternColour(39, 47); the mask
    // drops the alpha byte the decoder adds.
    for (int y = 0; y < 50; y += 7)
      for (int x = 0; x < 100; x += 9) ASSERT_EQ(p.at(x, y) & 0xFFFFFF, patternColour(30 + x, 40 + y)) << x << "," << y;
  }

  FakePlatform fake;
  std::string dir;
};

}  // namespace

TEST_F(Output, TheDialogProposesTheDatedNameOnTheDesktopAndACancelChangesNothing) {
  const EditorState before = editorState;
  const auto history = undoHistory.entries;
  // No save answer is queued, so the dialog comes back cancelled.
  saveSelectionPicture();
  ASSERT_EQ(fake.saveDialogs.size(), 1u);
  const SaveDialogSettings& d = fake.saveDialogs[0];
  EXPECT_EQ(d.title, "另存为");
  EXPECT_EQ(d.folder, dir);
  // rfind with position 0 only matches at the start, so this checks the prefix.
  EXPECT_EQ(d.fileName.rfind("orveX-", 0), 0u);
  EXPECT_NE(d.fileName.find("年"), std::string::npos);
  EXPECT_EQ(d.filters, (std::vector<std::string>{"BMP文件(*.bmp)", "JPG文件(*.jpg)", "PNG文件(*.png)"}));
  EXPECT_EQ(d.defaultSuffix, "bmp");
  EXPECT_EQ(editorState, before);
  EXPECT_EQ(undoHistory.entries, history);
  EXPECT_FALSE(fake.captureWindowDestroyed);
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_TRUE(files().empty());
}

TEST_F(Output, EachFormatIsWrittenByItsExtensionAndTheWrittenFileEndsTheProgram) {
  const struct { const char* name; const char* signature; } cases[] = {
      {"a.bmp", "BM"}, {"b.PNG", "\x89PNG"}, {"c.jpg", "\xFF\xD8\xFF"}, {"d.JPEG", "\xFF\xD8\xFF"}};
  for (const auto& c : cases) {
    // A written save destroys the window and sets exit code 0, so both are reset before each case
    // or a later case would pass on the earlier one's values.
    fake.captureWindowDestroyed = false;
    fake.exitCode = -1;
    fake.saveAnswers = {dir + "/" + c.name};
    saveSelectionPicture();
    const std::string bytes = readFile(dir + "/" + c.name);
    EXPECT_EQ(bytes.rfind(c.signature, 0), 0u) << c.name;
    EXPECT_TRUE(fake.captureWindowDestroyed) << c.name;
    EXPECT_EQ(fake.exitCode, 0) << c.name;
    if (std::string(c.name) == "a.bmp") {
      // The snapshot's bytes as they are.
      const PictureBytes snapshot = newestSnapshot(undoHistory);
      EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(snapshot.data()), snapshot.size()));
    }
    if (std::string(c.name) == "b.PNG") expectRegion(decodePicture(PictureBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  }
  EXPECT_TRUE(fake.messages.empty());
  // Four cases give four files.
  EXPECT_EQ(files().size(), 4u);  // nothing else, no temporary file
}

TEST_F(Output, AFailedSaveTellsWhyKeepsTheEditorAndTheNextSaveWorks) {
  std::ofstream(dir + "/plain") << "x";
  std::ofstream(dir + "/keep.gif") << "old";
  const EditorState before = editorState;
  // A path below a regular file, a 300-character name, a missing folder and an existing file with
  // an unsupported extension; each must fail with one message naming the path and leave the editor
  // as it was.
  const std::string failing[] = {dir + "/plain/a.png", dir + "/" + std::string(300, 'n') + ".png",
                                 dir + "/missing/a.jpg", dir + "/keep.gif"};
  for (const std::string& path : failing) {
    fake.messages.clear();
    fake.saveAnswers = {path};
    saveSelectionPicture();
    ASSERT_EQ(fake.messages.size(), 1u) << path;
    EXPECT_NE(fake.messages[0].text.find(path), std::string::npos) << fake.messages[0].text;
    EXPECT_FALSE(fake.captureWindowDestroyed) << path;
    EXPECT_EQ(editorState, before) << path;
  }
  auto names = files();
  // Sorted because the order folderEntries returns is not relied on.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"keep.gif", "plain"}));
  // The failed save over keep.gif left its old contents.
  EXPECT_EQ(readFile(dir + "/keep.gif"), "old");
  // The picture is still there to be saved.
  fake.saveAnswers = {dir + "/good.png"};
  saveSelectionPicture();
  const std::string bytes = readFile(dir + "/good.png");
  expectRegion(decodePicture(PictureBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  EXPECT_TRUE(fake.captureWindowDestroyed);
  EXPECT_EQ(fake.exitCode, 0);
}

TEST_F(Output, TheReferenceWindowsSaveEndsTheProgramAtOnce) {
  fake.saveAnswers = {dir + "/r.png"};
  saveReferencePicture();
  EXPECT_FALSE(readFile(dir + "/r.png").empty());
  EXPECT_EQ(fake.exitCode, 0);
}

TEST_F(Output, CopyOffersPngAndBmpOfThePictureAndClosesTheWindow) {
  copySelectionPicture();
  // Two formats are offered, PNG first and BMP second.
  ASSERT_EQ(fake.clipboard.size(), 2u);
  EXPECT_EQ(fake.clipboard[0].mimeType, "image/png");
  EXPECT_EQ(fake.clipboard[1].mimeType, "image/bmp");
  EXPECT_TRUE(fake.captureWindowDestroyed);
  // The bytes are made later, from what the copy took: the program's state may be gone by then.
  const PictureBytes snapshot = newestSnapshot(undoHistory);
  resetProgramState();
  expectRegion(decodePicture(PictureBytes(fake.clipboard[0].make())));
  EXPECT_EQ(PictureBytes(fake.clipboard[1].make()), snapshot);
}
