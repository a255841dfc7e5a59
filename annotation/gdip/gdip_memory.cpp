// The parts of the drawing layer that every platform shares: the live-object counters and the
// memory blocks and streams that carry picture bytes in and out.
#include <algorithm>

#include "annotation/gdip/gdip_native.h"

namespace {

int liveNatives = 0;
int liveBlocks = 0;
int liveStreams = 0;
long long calls = 0;

}  // namespace

GpNative::GpNative() { ++liveNatives; }
GpNative::GpNative(const GpNative&) { ++liveNatives; }
GpNative::~GpNative() { --liveNatives; }

// Every flat call starts here, so tests can tell whether a wrapper made a call at all.
void countGdipCall() { ++calls; }

int gdipLiveNatives() { return liveNatives; }
int gdipLiveMemoryBlocks() { return liveBlocks; }
int gdipLiveStreams() { return liveStreams; }
long long gdipCallCount() { return calls; }

GpMemoryBlock* allocMemoryBlock() {
  ++liveBlocks;
  return new GpMemoryBlock;
}

void freeMemoryBlock(GpMemoryBlock* block) {
  if (!block) return;
  --liveBlocks;
  delete block;
}

GpStream* createStreamOnBlock(GpMemoryBlock* block, bool deleteBlockOnRelease) {
  if (!block) return nullptr;
  ++liveStreams;
  return new GpStream{block, deleteBlockOnRelease, 0};
}

void releaseStream(GpStream* stream) {
  if (!stream) return;
  if (stream->deleteBlockOnRelease) freeMemoryBlock(stream->block);
  --liveStreams;
  delete stream;
}

void writeStream(GpStream* stream, const PictureBytes& bytes) {
  GpMemoryBlock& block = *stream->block;
  if (block.size == 0 && stream->position == 0) {
    block.bytes = bytes;  // the whole stream is this picture: share it instead of copying
    block.size = bytes.size();
  } else {
    PictureBytes grown = PictureBytes::zeroed(std::max(block.size, stream->position + bytes.size()));
    if (block.size > 0) std::copy_n(block.bytes.data(), block.size, grown.mutableData());
    if (!bytes.empty()) std::copy_n(bytes.data(), bytes.size(), grown.mutableData() + stream->position);
    block.bytes = grown;
    block.size = grown.size();
  }
  stream->position += bytes.size();
}
