/*
 * Holds two document records, a pair of colours with sixteen lights and an image with a colour
 * table, and moves them to and from chunks of the document file. Saving packs the fields into a
 * byte writer in a fixed order and writes one chunk. Loading checks the chunk, reads its bytes
 * into a buffer and unpacks them in the same order, so the two sides must change together. The
 * light record has one fixed length, while the image has a fixed head followed by a variable run
 * of pixels.
 */
#include "kernel/model/SfRender.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PrFile.h"
#include "platform/ByteCursor.h"
#include "platform/LittleEndian.h"

#include <cmath>
#include <cstring>

// ---- SfRender ----

SfRender::SfRender()
{
    lights[0].setAmbient(0.3, 0.3, 0.3);
    // Each component is about -0.577, which gives the direction a length of 1.
    const double u = -1.0 / std::sqrt(3.0);
    lights[1].setDirectional(SpCoord3(u, u, u), 0.0, 0.0, 1.0);
}

int SfRender::setLight(int index, const SfLight& light)
{
    if (index < 0 || index >= kLights)
        return 0;
    lights[index].duplicateFrom(light);
    return 1;
}

void SfRender::getLight(SfLight& out, int index) const
{
    // An index out of range yields the ambient record rather than an error, so the caller can't
    // tell the two cases apart.
    out.duplicateFrom(lights[index >= 0 && index < kLights ? index : 0]);
}

int SfRender::firstColor(double& r, double& g, double& b) const
{
    r = first[0];
    g = first[1];
    b = first[2];
    return colorFlag;
}

int SfRender::secondColor(double& r, double& g, double& b) const
{
    r = second[0];
    g = second[1];
    b = second[2];
    return 1;
}

int SfRender::lightEnabled(int index) const
{
    return index >= 0 && index < kLights ? lights[index].defined : 0;
}

int SfRender::lightFlag(int index) const
{
    return index >= 0 && index < kLights ? lights[index].auxFlag : 0;
}

// Kind 1 marks an ambient light and -1 one that is switched off. setLight and loadPart take any
// kind into any record, so this pass restores the rule that record 0 alone is ambient.
int SfRender::validateLights()
{
    int unchanged = 1;
    if (lights[0].kind != 1) {
        lights[0].kind = 1;
        unchanged = 0;
    }
    for (int i = 1; i < kLights; ++i) {
        if (lights[i].kind == 1) {
            lights[i].kind = -1;
            unchanged = 0;
        }
    }
    return unchanged;
}

int SfRender::savePart(PrFile* file)
{
    platform::ByteWriter w;
    // The flag, seven spare bytes and six doubles make up the 56 bytes that kChunkBytes counts
    // ahead of the lights.
    w.u8(colorFlag);
    w.bytes(spare, sizeof spare);
    for (double v : first)
        w.f64(v);
    for (double v : second)
        w.f64(v);
    std::uint8_t image[SfLight::kImageSize];
    for (const SfLight& light : lights) {
        light.writeImage(image);
        w.bytes(image, sizeof image);
    }
    return kq::writeChunk(file, kSfRenderId, w);
}

int SfRender::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfRenderId, kChunkBytes) != 1)
        return 0;
    // All 56 + 16 * 112 = 1848 bytes are read before the first field changes, so a failed read
    // leaves the object as it was.
    std::vector<std::uint8_t> raw(kChunkBytes);
    if (!kq::readExact(file, kChunkBytes, raw.data()))
        return 0;
    platform::ByteCursor c(raw.data(), raw.size());
    colorFlag = c.u8();
    c.bytes(spare, sizeof spare);
    for (double& v : first)
        v = c.f64();
    for (double& v : second)
        v = c.f64();
    for (SfLight& light : lights) {
        light.readImage(c.here(), c.left());
        // readImage gets a pointer and doesn't move the cursor; without this step each light would
        // be read from the same bytes.
        c.skip(SfLight::kImageSize);
    }
    return 1;
}

PmObject* SfRender::duplicate() const
{
    auto* copy = new SfRender();
    copy->colorFlag = colorFlag;
    std::memcpy(copy->spare, spare, sizeof spare);
    std::memcpy(copy->first, first, sizeof first);
    std::memcpy(copy->second, second, sizeof second);
    for (int i = 0; i < kLights; ++i)
        copy->lights[i] = lights[i];
    return copy;
}

// ---- SfXwd ----

int SfXwd::savePart(PrFile* file)
{
    platform::ByteWriter w;
    for (std::int32_t h : header)
        w.i32(h);
    for (const auto& entry : colorTable)
        for (std::uint16_t v : entry)
            w.u16(v);
    w.i32(extra);
    w.i32(static_cast<std::int32_t>(pixels.size()));
    w.bytes(pixels.data(), pixels.size());
    return kq::writeChunk(file, kSfXwdId, w);
}

int SfXwd::loadPart(PrFile* file)
{
    const int length = loadCheck(file, kSfXwdId);
    if (length < 0)
        return 0;
    // Header, colour table, extra and pixel count need 12 + 1536 + 4 + 4 = 1556 bytes. A shorter
    // chunk is skipped whole, so the file stands behind it.
    if (length < kFixedBytes) {
        file->skip(length);
        return 0;
    }
    std::vector<std::uint8_t> raw(kFixedBytes);
    if (!kq::readExact(file, kFixedBytes, raw.data()))
        return 0;
    platform::ByteCursor c(raw.data(), raw.size());
    for (std::int32_t& h : header)
        h = c.i32();
    for (auto& entry : colorTable)
        for (std::uint16_t& v : entry)
            v = c.u16();
    extra = c.i32();
    const std::int32_t size = c.i32();
    // The buffer is bounded by the chunk: a stored size beyond it is not believed.
    const int inChunk = length - kFixedBytes;
    // With 1000 bytes after the fixed part, a stored size of 5000 takes 1000, a size of 400 takes
    // 400 and leaves 600 to skip, and a negative size takes none. All three end with result 0.
    const int take = size < 0 ? 0 : (size < inChunk ? size : inChunk);
    pixels.clear();
    // The buffer grows by at most 65536 bytes before each read, so a false length can't force one
    // huge allocation. A failed piece is cut off again and the complete ones stay.
    for (int done = 0; done < take;) {
        const int piece = take - done < 65536 ? take - done : 65536;
        pixels.resize(static_cast<std::size_t>(done + piece));
        if (!kq::readExact(file, piece, pixels.data() + done)) {
            pixels.resize(static_cast<std::size_t>(done));
            return 0;
        }
        done += piece;
    }
    if (inChunk > take)
        file->skip(inChunk - take);
    // The sum is formed in 64 bits because a stored size near the int32 maximum would overflow
    // when 1556 is added.
    return static_cast<std::int64_t>(length) == static_cast<std::int64_t>(size) + kFixedBytes ? 1 : 0;
}

PmObject* SfXwd::duplicate() const
{
    auto* copy = new SfXwd();
    std::memcpy(copy->header, header, sizeof header);
    std::memcpy(copy->colorTable, colorTable, sizeof colorTable);
    copy->extra = extra;
    copy->pixels = pixels;
    return copy;
}
