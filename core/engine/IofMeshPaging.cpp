// The block cache of a mesh model and its paging file. Blocks beyond the cache budget are
// written to a file that only this model can see (created exclusively and unlinked at once),
// by one writer thread per model, so that the calculation goes on while the disk works. Every
// write and read is checked: a failure is reported, never read back as a mesh.
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofParallel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

static_assert(std::endian::native == std::endian::little, "the paging file is little-endian");

namespace {

constexpr std::size_t kChunk = 10000;
constexpr std::size_t kHeadBytes = 104;

/// Serialises every access to paging files of this process (logged as "IofMesh_" + pid).
std::mutex& pagingMutex()
{
    static std::mutex m;
    return m;
}

/// A block's record: every byte is written, so its storage grows without a pass of zeros.
using RecordBytes = std::vector<char, IofUnsetAllocator<char>>;

/// Writes `v` at `at` of `out`, advancing `at`.
template <class T> void put(char* out, std::size_t& at, const T& v)
{
    std::memcpy(out + at, &v, sizeof(T));
    at += sizeof(T);
}

/// A piece of a record at `at`: `count` as an int32, then `bytes` bytes from `from`.
struct RecordPiece {
    std::size_t at;
    std::size_t count;
    const char* from;
    std::size_t bytes;
};

/// Lays out a pool from `at` on as chunks of at most `kChunk` elements: the chunk count, then
/// per chunk its fill count and its elements. Returns where the pool ends.
template <class T, class A>
std::size_t layOutPool(std::size_t at, const std::vector<T, A>& pool, std::vector<RecordPiece>& pieces)
{
    const std::size_t chunks = (pool.size() + kChunk - 1) / kChunk;
    pieces.push_back({at, chunks, nullptr, 0});
    at += sizeof(std::int32_t);
    for (std::size_t c = 0; c < chunks; ++c) {
        const std::size_t n = std::min(kChunk, pool.size() - c * kChunk);
        pieces.push_back({at, n, reinterpret_cast<const char*>(pool.data() + c * kChunk), n * sizeof(T)});
        at += sizeof(std::int32_t) + n * sizeof(T);
    }
    return at;
}

/// Reads `size` bytes at `offset` whole, advancing `offset`; false on any failure or end of file.
bool readAll(const platform::ScratchFile& file, void* dst, std::size_t size, std::int64_t& offset)
{
    if (!file.readAt(dst, size, offset))
        return false;
    offset += static_cast<std::int64_t>(size);
    return true;
}

} // namespace

/// The long-lived writer of one model: records are written in the order they are queued; the
/// future of each carries 0, or the errno of a failed write.
struct IofMeshModel::PagingWriter {
    struct Job {
        RecordBytes bytes;
        std::int64_t offset = 0;
        std::promise<int> done;
    };

    explicit PagingWriter(const platform::ScratchFile& file) : file(file), thread([this] { Run(); }) { }

    ~PagingWriter()
    {
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }

    std::shared_future<int> Queue(RecordBytes bytes, std::int64_t offset)
    {
        Job job;
        job.bytes = std::move(bytes);
        job.offset = offset;
        std::shared_future<int> result = job.done.get_future().share();
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
        return result;
    }

    void Run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(queueMutex);
                wake.wait(lock, [this] { return stop || !jobs.empty(); });
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            int result = 0;
            {
                std::lock_guard<std::mutex> lock(pagingMutex());
                if (!file.writeAt(job.bytes.data(), job.bytes.size(), job.offset, &result) && result == 0)
                    result = EIO;
            }
            if (result != 0)
                failed.store(result);
            job.done.set_value(result);
        }
    }

    const platform::ScratchFile& file;
    std::mutex queueMutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stop = false;
    std::atomic<int> failed{0};
    /// Per block index: the write of its record.
    std::vector<std::shared_future<int>> writes;
    std::thread thread;
};

IofMeshModel::IofMeshModel(const char* pagingPath, int cacheMegabytes) :
    m_nCacheBytes(static_cast<std::int64_t>(cacheMegabytes) * 1000000)
{
    if (pagingPath) {
        m_bHasPath = true;
        m_pagingPath = pagingPath;
        m_mutexName = "IofMesh_" + std::to_string(platform::currentProcessId());
    }
}

IofMeshModel::~IofMeshModel()
{
    m_pWriter.reset();
    // A built block holds some hundred megabytes in a few large lists, which go back to the
    // system page by page: the blocks and the spare lists give theirs back side by side.
    std::vector<std::function<void()>> frees;
    for (std::unique_ptr<IofMeshBlock>& block : m_resident)
        frees.emplace_back([&block] { block.reset(); });
    frees.emplace_back([this] { m_pActive.reset(); });
    frees.emplace_back([this] { m_pRecycled.reset(); });
    frees.emplace_back([this] { IofMeshList<IofMeshEdge>().swap(m_spareEdges); });
    frees.emplace_back([this] { IofMeshList<IofMeshVertex>().swap(m_spareVertices); });
    frees.emplace_back([this] { IofMeshList<IofMeshIndex>().swap(m_spareRefs); });
    const int count = static_cast<int>(frees.size());
    IofParallelFor(IofThreadCount(m_nThreads, count), count, 1, [&](int k0, int k1) {
        for (int k = k0; k < k1; ++k)
            frees[static_cast<std::size_t>(k)]();
    });
}

void IofMeshModel::LogPagingFile(const std::string& what)
{
    m_log << "    paging file " << (m_openedPath.empty() ? m_pagingPath : m_openedPath) << " (" << m_mutexName
          << "): " << what << "\n";
}

int IofMeshModel::OpenPagingFile()
{
    if (!m_bHasPath || m_pagingPath.empty())
        return -1;
    // Never take over an existing file: another calculation may be using it. Nobody else
    // needs to find it, so it is unlinked at once and a killed calculation leaves nothing behind.
    platform::ScratchFile file;
    if (!file.create(m_pagingPath)) {
        LogPagingFile(file.error());
        return -1;
    }
    m_openedPath = file.path();
    const std::int32_t head[2] = {m_nBlockX, m_nBlockY};
    int error = 0;
    if (!file.writeAt(head, sizeof head, 0, &error)) {
        LogPagingFile(std::string("header: ") + std::strerror(error != 0 ? error : EIO));
        return -1;
    }
    m_file = std::move(file);
    try {
        m_pWriter = std::make_unique<PagingWriter>(m_file);
    } catch (const std::system_error&) {
        m_file.close();
        return -2;
    }
    m_pWriter->writes.resize(m_offsets.size());
    m_fileEnd = sizeof head;
    return 0;
}

void IofMeshModel::SetSingleVisit()
{
    m_bSingleVisit = true;
}

int IofMeshModel::Deactivate()
{
    if (!m_pActive)
        return 0;
    if (m_bSingleVisit) {
        // No block comes back: the cache would hold every block the scans have done with (some
        // hundreds of megabytes at full size) and build each new one in fresh pages. A block
        // made active again all the same is built afresh, as it was the first time.
        Recycle(std::move(m_pActive));
        return 0;
    }
    if (m_nCacheBytes <= 0) {
        if (PutBlockInfo(std::move(m_pActive)) != 0) {
            m_log << "### IofMeshModel::ActivateBlock : status = -3\n";
            return -3;
        }
        return 0;
    }
    m_resident.push_back(std::move(m_pActive));
    for (;;) {
        std::int64_t sum = 0;
        auto smallest = m_resident.end();
        std::int64_t smallestEstimate = 0;
        for (auto it = m_resident.begin(); it != m_resident.end(); ++it) {
            const std::int64_t e = (*it)->Estimate();
            sum += e;
            if (smallest == m_resident.end() || e < smallestEstimate) {
                smallest = it;
                smallestEstimate = e;
            }
        }
        if (sum < m_nCacheBytes || smallest == m_resident.end())
            return 0;
        std::unique_ptr<IofMeshBlock> out = std::move(*smallest);
        m_resident.erase(smallest);
        if (PutBlockInfo(std::move(out)) != 0) {
            m_log << "### IofMeshModel::ActivateBlock : status = -2\n";
            return -2;
        }
        if (sum - smallestEstimate < m_nCacheBytes)
            return 0;
    }
}

int IofMeshModel::ActivateBlock(int ix, int iy)
{
    if (m_nBlockX <= 0 || m_nBlockY <= 0) {
        m_log << "### IofMeshModel::ActivateBlock : status = -1\n";
        return -1;
    }
    if (m_pActive) {
        if (m_pActive->ix == ix && m_pActive->iy == iy)
            return 0;
        if (const int status = Deactivate(); status != 0)
            return status;
    }
    if (m_nCacheBytes > 0) {
        for (auto it = m_resident.begin(); it != m_resident.end(); ++it) {
            if ((*it)->ix == ix && (*it)->iy == iy) {
                m_pActive = std::move(*it);
                m_resident.erase(it);
                break;
            }
        }
    }
    if (!m_pActive && GetBlockInfo(ix, iy) != 0) {
        m_log << "### IofMeshModel::ActivateBlock : status = -4\n";
        return -4;
    }
    if (!m_pActive)
        return 1;
    ClearMarks();
    return 0;
}

int IofMeshModel::SetPointerToId(IofMeshBlock* block)
{
    if (!block) {
        m_log << "### IofMeshModel::SetPointerToId : status = -1\n";
        return -1;
    }
    // Elements refer to each other by their positions already: the ids are the positions. A
    // large block's millions are numbered and checked on all cores, in runs; a block with an
    // edge's end or a reference unset is gone through again in order, so that the log names the
    // first as it always has (the block is not written then).
    IofMeshBlock& b = *block;
    constexpr std::size_t kRun = 65536;
    const std::size_t longest = std::max({b.vertices.size(), b.faces.size(), b.edges.size(), b.edgeRefs.size()});
    const int runs = static_cast<int>((longest + kRun - 1) / kRun);
    std::atomic<bool> unset{false};
    IofParallelFor(IofThreadCount(m_nThreads, runs), runs, 1, [&](int r0, int r1) {
        const std::size_t k0 = static_cast<std::size_t>(r0) * kRun, k1 = static_cast<std::size_t>(r1) * kRun;
        for (std::size_t i = k0; i < std::min(k1, b.vertices.size()); ++i)
            b.vertices[i].scratch = static_cast<std::int32_t>(i);
        for (std::size_t i = k0; i < std::min(k1, b.faces.size()); ++i)
            b.faces[i].id = static_cast<std::int32_t>(i);
        bool seen = false;
        for (std::size_t i = k0; i < std::min(k1, b.edges.size()); ++i) {
            IofMeshEdge& e = b.edges[i];
            seen |= e.start == kIofNone || e.end == kIofNone;
            e.pieces = static_cast<std::int32_t>(i);
        }
        for (std::size_t i = k0; i < std::min(k1, b.edgeRefs.size()); ++i)
            seen |= b.edgeRefs[i] == kIofNone;
        if (seen)
            unset.store(true, std::memory_order_relaxed);
    });
    if (!unset.load())
        return 0;
    for (std::size_t i = 0; i < block->vertices.size(); ++i)
        block->vertices[i].scratch = static_cast<std::int32_t>(i);
    for (std::size_t i = 0; i < block->faces.size(); ++i)
        block->faces[i].id = static_cast<std::int32_t>(i);
    for (std::size_t i = 0; i < block->edges.size(); ++i) {
        IofMeshEdge& e = block->edges[i];
        if (e.start == kIofNone) {
            m_log << "### IofMeshModel::SetPointerToId : status = -2\n";
            return -2;
        }
        if (e.end == kIofNone) {
            m_log << "### IofMeshModel::SetPointerToId : status = -3\n";
            return -3;
        }
        e.pieces = static_cast<std::int32_t>(i);
    }
    for (IofMeshIndex r : block->edgeRefs) {
        if (r == kIofNone) {
            m_log << "### IofMeshModel::SetPointerToId : status = -4\n";
            return -4;
        }
    }
    return 0;
}

int IofMeshModel::PutBlockInfo(std::unique_ptr<IofMeshBlock> block)
{
    if (m_offsets.empty()) {
        m_log << "### IofMeshModel::PutBlockInfo : status = -1\n";
        return -1;
    }
    if (!block) {
        m_log << "### IofMeshModel::PutBlockInfo : status = -2\n";
        return -2;
    }
    const std::size_t index = static_cast<std::size_t>(block->iy) * m_nBlockX + block->ix;
    if (m_offsets[index] != 0) {
        Recycle(std::move(block));
        return 0;
    }
    if (m_pWriter && m_pWriter->failed.load() != 0) {
        m_log << "### IofMeshModel::PutBlockInfo : status = -903\n";
        LogPagingFile(std::string("write failed: ") + std::strerror(m_pWriter->failed.load()));
        return -903;
    }
    if (const int status = SetPointerToId(block.get()); status != 0)
        return status;
    if (!m_file.isOpen()) {
        if (m_bOpenFailed) {
            Recycle(std::move(block));
            return 0;
        }
        const int status = OpenPagingFile();
        if (status == -2) {
            m_log << "### IofMeshModel::PutBlockInfo : status = -901\n";
            return -901;
        }
        if (status != 0) {
            m_bOpenFailed = true;
            m_log << "### IofMeshModel::PutBlockInfo : PagingFile open error\n";
            Recycle(std::move(block));
            return 0;
        }
    }

    const IofMeshBlock& b = *block;
    // The record, some tens of megabytes for a large block: its pieces are laid out first, its
    // storage takes its pages on the workers, and the pieces are copied in on all cores.
    std::vector<RecordPiece> pieces;
    std::size_t size = layOutPool(kHeadBytes, b.faces, pieces);
    // Edge references in chunks that end where a ring ends, so that no ring crosses one.
    {
        std::vector<std::size_t> ends;
        std::size_t chunkStart = 0;
        for (const auto& f : b.faces) {
            const std::size_t ringEnd = static_cast<std::size_t>(f.ring) + f.edgeCount;
            if (f.edgeCount > 0 && ringEnd - chunkStart > kChunk && f.ring > chunkStart) {
                ends.push_back(f.ring);
                chunkStart = f.ring;
            }
        }
        if (b.edgeRefs.size() > chunkStart)
            ends.push_back(b.edgeRefs.size());
        pieces.push_back({size, ends.size(), nullptr, 0});
        size += sizeof(std::int32_t);
        std::size_t from = 0;
        for (std::size_t to : ends) {
            pieces.push_back({size, to - from, reinterpret_cast<const char*>(b.edgeRefs.data() + from),
                              (to - from) * sizeof(IofMeshIndex)});
            size += sizeof(std::int32_t) + (to - from) * sizeof(IofMeshIndex);
            from = to;
        }
    }
    size = layOutPool(size, b.edges, pieces);
    size = layOutPool(size, b.vertices, pieces);
    RecordBytes bytes(size);
    IofTouchPages(bytes.data(), bytes.size());
    char* const out = bytes.data();
    std::size_t at = 0;
    put(out, at, static_cast<std::int32_t>(b.ix));
    put(out, at, static_cast<std::int32_t>(b.iy));
    for (double v : b.box)
        put(out, at, v);
    put(out, at, b.targetFaces);
    put(out, at, static_cast<std::int32_t>(b.faces.size()));
    put(out, at, static_cast<std::int32_t>(b.edgeRefs.size()));
    put(out, at, static_cast<std::int32_t>(b.edges.size()));
    put(out, at, static_cast<std::int32_t>(b.vertices.size()));
    put(out, at, static_cast<std::int32_t>(b.cellsX));
    put(out, at, static_cast<std::int32_t>(b.cellsY));
    put(out, at, static_cast<std::int32_t>(b.bandCount));
    put(out, at, b.cellSize);
    put(out, at, b.bandHeight);
    const int count = static_cast<int>(pieces.size());
    IofParallelFor(IofThreadCount(m_nThreads, count), count, 1, [&](int k0, int k1) {
        for (int k = k0; k < k1; ++k) {
            const RecordPiece& piece = pieces[static_cast<std::size_t>(k)];
            std::size_t to = piece.at;
            put(out, to, static_cast<std::int32_t>(piece.count));
            if (piece.bytes > 0)
                std::memcpy(out + to, piece.from, piece.bytes);
        }
    });
    Recycle(std::move(block));

    const std::int64_t offset = m_fileEnd;
    m_fileEnd += static_cast<std::int64_t>(bytes.size());
    m_offsets[index] = offset;
    m_pWriter->writes[index] = m_pWriter->Queue(std::move(bytes), offset);
    return 0;
}

void IofMeshModel::Recycle(std::unique_ptr<IofMeshBlock> block)
{
    // The cache pages out its smallest block first: of two blocks' storage the larger is kept,
    // which the next block, as large as the others, more often fits in.
    const auto room = [](const IofMeshBlock& b) {
        return b.faces.capacity() * sizeof(IofMeshFace) + b.edgeRefs.capacity() * sizeof(IofMeshIndex) +
               b.edges.capacity() * sizeof(IofMeshEdge) + b.vertices.capacity() * sizeof(IofMeshVertex) +
               b.boxes.capacity() * sizeof(IofMeshBox) + b.faceRefs.capacity() * sizeof(IofMeshIndex);
    };
    if (m_pRecycled && room(*m_pRecycled) >= room(*block))
        return;
    block->faces.clear();
    block->edgeRefs.clear();
    block->edges.clear();
    block->vertices.clear();
    block->boxes.clear();
    block->faceRefs.clear();
    block->cells = {};
    block->bands = {};
    m_pRecycled = std::move(block);
}

std::unique_ptr<IofMeshBlock> IofMeshModel::NewBlock(int ix, int iy)
{
    auto block = std::make_unique<IofMeshBlock>();
    if (m_pRecycled) {
        block->faces.swap(m_pRecycled->faces);
        block->edgeRefs.swap(m_pRecycled->edgeRefs);
        block->edges.swap(m_pRecycled->edges);
        block->vertices.swap(m_pRecycled->vertices);
        block->boxes.swap(m_pRecycled->boxes);
        block->faceRefs.swap(m_pRecycled->faceRefs);
        m_pRecycled.reset();
    }
    block->ix = ix;
    block->iy = iy;
    return block;
}

int IofMeshModel::GetBlockInfo(int ix, int iy)
{
    if (ix < 0 || ix >= m_nBlockX || iy < 0 || iy >= m_nBlockY) {
        m_log << "### IofMeshModel::GetBlockInfo : Block No. error\n";
        return -1;
    }
    if (m_offsets.empty()) {
        m_log << "### IofMeshModel::GetBlockInfo : status = -2\n";
        return -2;
    }
    if (m_pActive) {
        m_log << "### IofMeshModel::GetBlockInfo : status = -3\n";
        return -3;
    }
    const std::size_t index = static_cast<std::size_t>(iy) * m_nBlockX + ix;
    std::int64_t offset = m_offsets[index];
    if (offset == 0)
        return 0;
    if (!m_file.isOpen() || !m_pWriter) {
        m_log << "### IofMeshModel::GetBlockInfo : PagingFile not opened\n";
        return -4;
    }
    const auto failRead = [&](const std::string& what) {
        m_log << "### IofMeshModel::GetBlockInfo : status = -8\n";
        LogPagingFile(what);
        return -8;
    };
    if (const int written = m_pWriter->writes[index].get(); written != 0)
        return failRead(std::string("block record not written: ") + std::strerror(written));

    m_pActive = NewBlock(ix, iy);
    IofMeshBlock& b = *m_pActive;
    std::unique_lock<std::mutex> lock(pagingMutex());
    char head[kHeadBytes];
    if (!readAll(m_file, head, sizeof head, offset))
        return failRead("short block record");
    const char* h = head;
    const auto take = [&h](auto& v) {
        std::memcpy(&v, h, sizeof v);
        h += sizeof v;
    };
    std::int32_t bx, by, counts[4], cells[3];
    take(bx);
    take(by);
    for (double& v : b.box)
        take(v);
    take(b.targetFaces);
    for (auto& c : counts)
        take(c);
    for (auto& c : cells)
        take(c);
    take(b.cellSize);
    take(b.bandHeight);
    if (bx != ix || by != iy) {
        m_log << "### IofMeshModel::GetBlockInfo : status = -5\n";
        return -5;
    }
    b.ix = ix;
    b.iy = iy;
    b.cellsX = cells[0];
    b.cellsY = cells[1];
    b.bandCount = cells[2];
    for (std::int32_t c : counts)
        if (c < 0)
            return failRead("bad element counts");
    if (b.cellsX < 0 || b.cellsY < 0 || b.bandCount <= 0 || b.cellsX > m_nDotX || b.cellsY > m_nDotY)
        return failRead("bad block layout");
    std::vector<std::size_t> refChunks;
    const auto readPool = [&](auto& pool, std::int32_t expected, std::vector<std::size_t>* chunkSizes) {
        std::int32_t chunks = 0;
        if (!readAll(m_file, &chunks, sizeof chunks, offset) || chunks < 0)
            return false;
        pool.clear();
        pool.reserve(static_cast<std::size_t>(expected));
        for (std::int32_t c = 0; c < chunks; ++c) {
            std::int32_t n = 0;
            if (!readAll(m_file, &n, sizeof n, offset) || n < 0 ||
                pool.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(expected))
                return false;
            // The read writes every element the pool grows by: it grows without a pass of zeros,
            // and back where the read fails.
            const std::size_t at = pool.size();
            IofResizeUnmade(pool, at + static_cast<std::size_t>(n));
            if (!readAll(m_file, pool.data() + at, static_cast<std::size_t>(n) * sizeof(pool[0]), offset)) {
                pool.resize(at);
                return false;
            }
            if (chunkSizes)
                chunkSizes->push_back(static_cast<std::size_t>(n));
        }
        return pool.size() == static_cast<std::size_t>(expected);
    };
    if (!readPool(b.faces, counts[0], nullptr) || !readPool(b.edgeRefs, counts[1], &refChunks) ||
        !readPool(b.edges, counts[2], nullptr) || !readPool(b.vertices, counts[3], nullptr))
        return failRead("short or damaged block record");
    lock.unlock();

    // The rings run through the reference chunks in face order and never cross a chunk end.
    std::size_t position = 0;
    std::size_t chunk = 0;
    std::size_t chunkEnd = refChunks.empty() ? 0 : refChunks[0];
    for (auto& f : b.faces) {
        if (position == chunkEnd && chunk + 1 < refChunks.size())
            chunkEnd += refChunks[++chunk];
        if (position + f.edgeCount > chunkEnd) {
            m_log << "### IofMeshModel::SetIdToPointer : status = -7\n";
            m_log << "### IofMeshModel::GetBlockInfo : status = -6\n";
            return -6;
        }
        f.ring = static_cast<IofMeshIndex>(position);
        position += f.edgeCount;
    }
    if (SetIdToPointer() != 0) {
        m_log << "### IofMeshModel::GetBlockInfo : status = -6\n";
        return -6;
    }
    if (SetBlockFaceInfo() != 0) {
        m_log << "### IofMeshModel::GetBlockInfo : status = -7\n";
        return -7;
    }
    return 0;
}

int IofMeshModel::SetIdToPointer()
{
    if (!m_pActive) {
        m_log << "### IofMeshModel::SetIdToPointer : status = -1\n";
        return -1;
    }
    IofMeshBlock& b = *m_pActive;
    const auto fail = [this](int status) {
        m_log << "### IofMeshModel::SetIdToPointer : status = " << status << "\n";
        return status;
    };
    // A large block's millions of elements are checked, then cleared, on all cores in runs; a
    // block with a bad number is gone through again in order, so that the log names the first
    // as it always has.
    constexpr std::size_t kRun = 65536;
    const std::size_t longest = std::max({b.edges.size(), b.edgeRefs.size(), b.vertices.size()});
    const int runs = static_cast<int>((longest + kRun - 1) / kRun);
    const int threads = IofThreadCount(m_nThreads, runs);
    std::atomic<bool> bad{false};
    IofParallelFor(threads, runs, 1, [&](int r0, int r1) {
        const std::size_t k0 = static_cast<std::size_t>(r0) * kRun, k1 = static_cast<std::size_t>(r1) * kRun;
        bool seen = false;
        for (std::size_t i = k0; i < std::min(k1, b.edges.size()); ++i) {
            const IofMeshEdge& e = b.edges[i];
            for (IofMeshIndex f : {e.left, e.right})
                seen |= f != kIofNone && f >= b.faces.size();
            for (IofMeshIndex v : {e.start, e.end})
                seen |= v == kIofNone || v >= b.vertices.size();
        }
        for (std::size_t i = k0; i < std::min(k1, b.edgeRefs.size()); ++i)
            seen |= b.edgeRefs[i] == kIofNone || b.edgeRefs[i] >= b.edges.size();
        if (seen)
            bad.store(true, std::memory_order_relaxed);
    });
    if (!bad.load()) {
        IofParallelFor(threads, runs, 1, [&](int r0, int r1) {
            const std::size_t k0 = static_cast<std::size_t>(r0) * kRun, k1 = static_cast<std::size_t>(r1) * kRun;
            for (std::size_t i = k0; i < std::min(k1, b.edges.size()); ++i) {
                b.edges[i].next = kIofNone;
                b.edges[i].pieces = 0;
            }
            for (std::size_t i = k0; i < std::min(k1, b.vertices.size()); ++i)
                b.vertices[i].scratch = 0;
        });
        return 0;
    }
    for (auto& e : b.edges) {
        for (IofMeshIndex f : {e.left, e.right})
            if (f != kIofNone && f >= b.faces.size())
                return fail(-2);
        for (IofMeshIndex v : {e.start, e.end}) {
            if (v == kIofNone)
                return fail(-3);
            if (v >= b.vertices.size())
                return fail(-4);
        }
        e.next = kIofNone;
        e.pieces = 0;
    }
    for (IofMeshIndex r : b.edgeRefs) {
        if (r == kIofNone)
            return fail(-5);
        if (r >= b.edges.size())
            return fail(-6);
    }
    for (auto& v : b.vertices)
        v.scratch = 0;
    return 0;
}
