// Parameter blocks: index and name access, aliases, the packed word, optimiser keys, factor
// enumeration and the block chunks.
#include "kernel/milling/KQCamParameter.h"
#include "kernel/model/PrFile.h"

#include "kernel/model/tests/ObjectStream.h"

#include "platform/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The object's chunks, without its record head.
std::vector<std::uint8_t> savedPart(PmObject& object)
{
    // Eight bytes are two 32-bit words. With them gone the stream starts at the block chunk's own
    // tag, so word 0 is 6100 and the bytes can go straight into a PrFile for loadPart.
    std::vector<std::uint8_t> stream = kqtest::saveObjects({&object});
    stream.erase(stream.begin(), stream.begin() + 8);
    return stream;
}

// A block chunk of the given arrays.
void putBlock(platform::ByteWriter& w, int ints, int reals, int firstInt = 0)
{
    // The chunk is a tag, a length, then each array preceded by its size in bytes, integers before
    // reals.
    w.i32(6100);
    // The length leaves out the tag and itself but includes the two byte counts, hence the 8. For
    // 12 integers and 3 reals it is 8 + 48 + 24 = 80.
    w.i32(8 + 4 * ints + 8 * reals);
    w.i32(4 * ints);
    // The integers count up from firstInt, so a value read back tells which index it came from:
    // with firstInt 1, index 59 holds 60.
    for (int i = 0; i < ints; ++i)
        w.i32(firstInt + i);
    w.i32(8 * reals);
    // Halves are exact in binary, so the tests can compare them with plain equality; index 99
    // holds 49.5.
    for (int i = 0; i < reals; ++i)
        w.f64(0.5 * i);
}

} // namespace

// GetParameter and SetParameter are overloaded on the value's type: an int reaches the integer
// array and a double the real array, each with its own bounds. The approach block has 10 integers
// and 20 reals, so index 19 is refused for an int and accepted for a double.
TEST(KQCamParameter, IndexBoundsAndSizes)
{
    KQCamParameterApproach approach;
    int v = 77;
    EXPECT_EQ(approach.GetParameter(10, v), -1);
    EXPECT_EQ(v, 77); // a failed read leaves the output
    EXPECT_EQ(approach.GetParameter(-1, v), -1);
    EXPECT_EQ(approach.SetParameter(10, 3), -1);
    // Index 9 is the last of the 10 integers, so this and the refused 10 above pin the bound from
    // both sides.
    EXPECT_EQ(approach.SetParameter(9, 3), 0);
    EXPECT_EQ(approach.GetParameter(9, v), 0);
    EXPECT_EQ(v, 3);
    double d = 0;
    EXPECT_EQ(approach.GetParameter(20, d), -1);
    EXPECT_EQ(approach.GetParameter(19, d), 0);

    // The blocks are owned through the base class, so one loop can check the counts of six
    // different types.
    struct Sizes {
        std::unique_ptr<KQCamParameterBlock> block;
        int ints, reals;
    };
    Sizes sizes[] = {
        {std::make_unique<KQCamParameterTool>(), 15, 26},   {std::make_unique<KQCamParameterApproach>(), 10, 20},
        {std::make_unique<KQCamParameterEscape>(), 10, 20}, {std::make_unique<KQCamParameterMilling>(), 70, 110},
        {std::make_unique<KQCamParameterAux>(), 10, 10},    {std::make_unique<KQCamParameterFactor>(), 100, 100}};
    // isA() is streamed into the message because the loop variable alone would not tell which
    // block type failed.
    for (const Sizes& s : sizes) {
        EXPECT_EQ(s.block->integerCount(), s.ints) << s.block->isA();
        EXPECT_EQ(s.block->realCount(), s.reals) << s.block->isA();
    }
}

// A name is looked up in the asked block's own table, and -1 means that block does not have it.
// Two names in one table can lead to the same stored value.
TEST(KQCamParameter, NamesBelongToOneBlockAndAliasesShareAValue)
{
    KQCamParameterTool tool;
    KQCamParameterApproach approach;
    KQCamParameterEscape escape;
    KQCamParameterMilling milling;
    KQCamParameterAux aux;
    KQCamParameterBlock* blocks[] = {&tool, &approach, &escape, &milling, &aux};

    // The type is what the owning block must answer; the other four must answer -1.
    struct Case {
        const char* name;
        int owner; // index in blocks
        int type;
    };
    const Case cases[] = {
        {"cm_tool_no", 0, 1},
        {"cm_shank_length", 0, 2},
        {"cm_cutter_name", 0, 3},
        {"cm_approach_continue", 1, 1},
        {"cm_approach_speed", 1, 2},
        {"cm_escape_end_position", 2, 1},
        {"cm_escape_speed", 2, 2},
        {"cm_sf_round_pattern", 3, 1},
        {"kq_corner_r_maximum_load%", 3, 1},
        {"kq_offset_cutting_maximum_slant_angle", 3, 2},
        {"kq_cl_conversion_type", 4, 1},
        {"kq_maximum_cutting_height", 4, 2},
    };
    // Each of the 12 names is put to all 5 blocks, 60 lookups, so a name that slipped into a
    // second table fails here and not only one missing from its own.
    for (const Case& c : cases)
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ(blocks[b]->GetParameterType(c.name), b == c.owner ? c.type : -1) << c.name << " in " << b;
    // Exact comparison: case and every character count; no table answers the optimiser keys.
    EXPECT_EQ(tool.GetParameterType("CM_TOOL_NO"), -1);
    EXPECT_EQ(tool.GetParameterType("cm_tool_no "), -1);
    EXPECT_EQ(milling.GetParameterType("VERSION"), -1);
    // A null name is answered like an unknown one, so callers may pass it on unchecked.
    EXPECT_EQ(milling.GetParameterType(nullptr), -1);

    // Written under one name and read under another: both resolve to the same integer, so the 4
    // comes back although the second name was never set.
    EXPECT_EQ(milling.SetParameter("cm_sf_round_pattern", 4), 0);
    int v = 0;
    EXPECT_EQ(milling.GetParameter("cm_sf_wendholm_cutting_offset_flag", v), 0);
    EXPECT_EQ(v, 4);
    // The value written by name is read back by position, which ties this name to real index 69.
    EXPECT_EQ(milling.SetParameter("cm_path_surface_contour_offset_value", 2.5), 0);
    double d = 0;
    EXPECT_EQ(milling.GetParameter(69, d), 0);
    EXPECT_EQ(d, 2.5);

    // Unnamed indices are still stored; unknown names change nothing.
    EXPECT_EQ(milling.SetParameter(51, 9), 0);
    EXPECT_EQ(milling.GetParameter(51, v), 0);
    EXPECT_EQ(v, 9);
    // The output is set to 5 first so that the two failed calls below can be seen to leave it
    // alone.
    v = 5;
    EXPECT_EQ(approach.GetParameter("cm_escape_type", v), -1);
    EXPECT_EQ(approach.SetParameter("cm_escape_type", 1), -1);
    EXPECT_EQ(v, 5);
}

// Integer 22 of the milling block packs several small settings. By name a caller sees one decoded
// setting; by index it sees the raw word. The test writes through one route and reads through the
// other to fix both the bit positions and the codes.
TEST(KQCamParameter, PackedWordFields)
{
    KQCamParameterMilling m;
    ASSERT_EQ(m.SetParameter("cm_sf_cut_pitch_type", 2), 0);
    ASSERT_EQ(m.SetParameter("cm_sf_offset_cutting", 1), 0);
    int word = 0;
    ASSERT_EQ(m.GetParameter(22, word), 0);
    // The pitch type is stored as its value plus one in bits 28 and 29, so 2 becomes code 3; the
    // offset cutting flag is bit 22. Together they give 0x30400000, which also shows that no other
    // bit was set beforehand.
    EXPECT_EQ(static_cast<unsigned>(word), (3u << 28) | (1u << 22));
    int v = -1;
    m.GetParameter("cm_sf_cut_pitch_type", v);
    EXPECT_EQ(v, 2);
    m.GetParameter("cm_sf_offset_cutting", v);
    EXPECT_EQ(v, 1);

    // Writing one field keeps the others; a value outside the codes leaves the field 00.
    m.SetParameter("cm_sf_offset_method", 1);
    m.GetParameter(22, word);
    // Method 1 is stored as code 2 in bits 20 and 21, which turns 0x30400000 into 0x30600000.
    EXPECT_EQ(static_cast<unsigned>(word), (3u << 28) | (1u << 22) | (2u << 20));
    // 5 has no code, so the old code 2 is wiped instead of kept, and the setting then reads as 0.
    m.SetParameter("cm_sf_offset_method", 5);
    m.GetParameter(22, word);
    EXPECT_EQ((static_cast<unsigned>(word) >> 20) & 3u, 0u);
    m.GetParameter("cm_sf_offset_method", v);
    EXPECT_EQ(v, 0);
    // A stored 0 is code 1, not 00. Both read back as 0 by name, so only the raw word can tell a
    // field that was set to 0 from one that is blank.
    m.SetParameter("cm_sf_cut_pitch_type", 0);
    m.GetParameter("cm_sf_cut_pitch_type", v);
    EXPECT_EQ(v, 0);
    m.GetParameter(22, word);
    EXPECT_EQ((static_cast<unsigned>(word) >> 28) & 3u, 1u);

    // Here the raw word is the input and the decoded value the expectation, which covers codes
    // that the named setters above did not produce.
    struct ReadCase {
        unsigned word;
        const char* name;
        int expected;
    };
    // The pitch type reads as code minus one. For the two cut patterns only code 1 gives 1, and
    // code 3 gives 0. The offset method treats code 3 as 0 too. The last word, 0xFFFBFFFF, has
    // every bit set except 18, so a reader that looked at a neighbouring bit would return 1.
    const ReadCase reads[] = {
        {1u << 28, "cm_sf_cut_pitch_type", 0},         {2u << 28, "cm_sf_cut_pitch_type", 1},
        {3u << 26, "cm_sf_z_cut_pattern", 0},          {1u << 26, "cm_sf_z_cut_pattern", 1},
        {3u << 24, "cm_sf_wall_cut_pattern", 0},       {1u << 24, "cm_sf_wall_cut_pattern", 1},
        {3u << 20, "cm_sf_offset_method", 0},          {2u << 20, "cm_sf_offset_method", 1},
        {1u << 18, "cm_sf_useless_cl_delete_flag", 1}, {0xFFFBFFFFu, "cm_sf_useless_cl_delete_flag", 0},
    };
    for (const ReadCase& c : reads) {
        m.SetParameter(22, static_cast<int>(c.word));
        // Reset on each pass, since a read that left v alone could otherwise match by way of the
        // previous answer.
        v = -1;
        EXPECT_EQ(m.GetParameter(c.name, v), 0);
        EXPECT_EQ(v, c.expected) << c.name << " of " << std::hex << c.word;
    }
    // The flags take only 1 as set; the other bits of the word survive.
    m.SetParameter(22, -1);
    m.SetParameter("cm_sf_z_cut_pattern", 2);
    m.GetParameter(22, word);
    // Writing 2 clears bit 26 alone and leaves bit 27 set: the word is 0xFBFFFFFF.
    EXPECT_EQ(static_cast<unsigned>(word), ~(1u << 26));
}

// Optimiser keys form a second set of names that lead to positions in the block they are asked of.
// They have their own calls, and the ordinary names are not valid there.
TEST(KQCamParameter, OptimiserKeysReadTheBlockTheyAreAskedOf)
{
    KQCamParameterMilling milling;
    milling.SetParameter("cm_sf_clearance_zflag", 3);
    int v = 0;
    // The key VERSION leads to the same integer that cm_sf_clearance_zflag has just written, so it
    // returns that 3.
    EXPECT_EQ(milling.GetOptParameter("VERSION", v), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(milling.GetOptParameterType("ESC_FLAG"), 1);
    EXPECT_EQ(milling.GetOptParameterType("SHANK-REAL_LEN"), 2);
    EXPECT_EQ(milling.GetOptParameterType("cm_sf_clearance_zflag"), -1);
    EXPECT_EQ(milling.GetOptRealBlockIndex("STEP0"), 23);
    // Index 22 through a key is the plain word.
    EXPECT_EQ(milling.SetOptParameter("FEED3", 0x30000000), 0);
    milling.GetParameter(22, v);
    EXPECT_EQ(v, 0x30000000);
    // The double overload stores into the real array, here at index 47.
    EXPECT_EQ(milling.SetOptParameter("HOLDER-LEN", 12.5), 0);
    double d = 0;
    EXPECT_EQ(milling.GetParameter(47, d), 0);
    EXPECT_EQ(d, 12.5);
    EXPECT_EQ(milling.SetOptParameter("NO-SUCH", 1), -1);
}

// A factor is a ratio kept together with a flag that says it has been set. Without the flag
// GetFactor fails, and the enumeration passes the name over.
TEST(KQCamParameter, FactorEnumerationAndTypes)
{
    KQCamParameterFactor f;
    EXPECT_DOUBLE_EQ(f.GetCuspHeight(), 0.01);
    double ratio = 7;
    // Nothing has been set yet, so the known name still gives -1 and the 7 survives.
    EXPECT_EQ(f.GetFactor("cm_sf_helical_speed", ratio), -1);
    EXPECT_EQ(ratio, 7);

    // The pitch length is set before the helical speed on purpose: the enumeration below returns
    // them the other way round, so its order does not follow the calls.
    EXPECT_EQ(f.SetFactor("cm_sf_pitch_length", 0.25), 0);
    EXPECT_EQ(f.SetFactor("cm_sf_helical_speed", 0.5), 0);
    EXPECT_EQ(f.SetFactor("cusp_height", 0.02), 0);
    int flag = 0;
    EXPECT_EQ(f.GetParameter(21, flag), 0); // real 20, flag at 21
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(f.GetFactor("cm_sf_pitch_length", ratio), 0);
    EXPECT_EQ(ratio, 0.25);
    EXPECT_DOUBLE_EQ(f.GetCuspHeight(), 0.02);

    // The enumeration keeps its position inside the block. It has to be rewound before a walk, and
    // two walks over one block at the same time would disturb each other.
    f.InitializeSequential();
    std::vector<std::string> names;
    for (const char* n = f.GetNextFactorName(); n; n = f.GetNextFactorName())
        names.emplace_back(n);
    // The cusp height was set as well but is not listed; it is read through GetCuspHeight.
    EXPECT_EQ(names, (std::vector<std::string>{"cm_sf_helical_speed", "cm_sf_pitch_length"}));
    // Past the end the answer stays null until the next InitializeSequential.
    EXPECT_EQ(f.GetNextFactorName(), nullptr);
    f.InitializeSequential();
    EXPECT_STREQ(f.GetNextFactorName(), "cm_sf_helical_speed");

    struct TypeCase {
        const char* name;
        int type;
    };
    // The type depends on the name alone: most of these were never set on f. The names are lookup
    // keys, so their spelling has to stay exactly as it is.
    const TypeCase types[] = {{"cusp_height", 0},
                              {"cm_sf_xy_plane_cut_feed_cl", 1},
                              {"cm_approach_zh1_speed", 3},
                              {"cm_sf_pitch_length", 2},
                              {"cm_sf_444_aux_7", 2},
                              {"cm_sf_surface_texture", 4},
                              {"kq_cvc_roud_trip_vertical_speed", 1},
                              {"kq_flat_pencil_approach_clearance", 0}};
    for (const TypeCase& c : types)
        EXPECT_EQ(f.GetFactorType(c.name), c.type) << c.name;
}

// A copy takes the values and the tool name but not the reference count, which belongs to the
// object and not to its contents.
TEST(KQCamParameter, CopiesAreIndependent)
{
    KQCamParameterTool tool;
    // The count is raised to 1 first; otherwise a copied count could not be told from a fresh 0.
    tool.ref();
    tool.SetToolName("ball 6");
    tool.SetParameter("cm_cutter_size", 6.0);
    // duplicate() returns an object with no references, so the unique_ptr can own and delete it
    // directly.
    std::unique_ptr<KQCamParameterTool> copy(static_cast<KQCamParameterTool*>(tool.duplicate()));
    EXPECT_EQ(copy->refCount(), 0);
    // The original is changed only after copying, so a shared name buffer or array would show up
    // in the copy.
    tool.SetParameter("cm_cutter_size", 8.0);
    tool.SetToolName("flat");
    double d = 0;
    copy->GetParameter("cm_cutter_size", d);
    EXPECT_EQ(d, 6.0);
    EXPECT_STREQ(copy->GetToolName(), "ball 6");
    KQCamParameterTool assigned;
    assigned = tool;
    EXPECT_STREQ(assigned.GetToolName(), "flat");
    EXPECT_EQ(assigned.refCount(), 0);
}

// The layout is checked word by word, so a change in the order or size of the saved fields fails
// here even if saving and loading still agree with each other.
TEST(KQCamParameter, Chunks)
{
    KQCamParameterAux aux;
    aux.SetParameter(3, 11);
    aux.SetParameter(2, 1.5);
    const std::vector<std::uint8_t> part = savedPart(aux);
    // Tag and length take 8 bytes, the two byte counts 8, ten integers 40 and ten reals 80, 136 in
    // all. The length word then holds 136 - 8 = 128.
    ASSERT_EQ(part.size(), 8u + 8 + 40 + 80);
    const auto words = kqtest::words(part);
    EXPECT_EQ(words[0], 6100);
    EXPECT_EQ(words[1], 128);
    EXPECT_EQ(words[2], 40);
    // The integers start at word 3, so integer 3 is word 6; the ten of them end at word 12, which
    // puts the byte count of the reals at word 13.
    EXPECT_EQ(words[6], 11);
    EXPECT_EQ(words[13], 80);

    // Tool names: 3 characters take 4 bytes, 4 take 8.
    for (const auto& [text, n] : {std::pair{"abc", 4}, std::pair{"abcd", 8}}) {
        KQCamParameterTool tool;
        tool.SetToolName(text);
        const auto w = kqtest::words(savedPart(tool));
        // The name chunk follows the whole block chunk: 16 bytes of heads and counts, 15 integers
        // and 26 reals make 284 bytes, so its tag is word 71.
        const std::size_t at = (8 + 8 + 60 + 208) / 4;
        EXPECT_EQ(w[at], 6101);
        // The length covers the byte count word and the padded text, hence n + 4.
        EXPECT_EQ(w[at + 1], n + 4);
        EXPECT_EQ(w[at + 2], n);

        PrFile file(savedPart(tool));
        KQCamParameterTool back;
        EXPECT_EQ(back.loadPart(&file), 1);
        EXPECT_STREQ(back.GetToolName(), text);
    }
}

// loadPart takes the array lengths from the chunk, except that the milling block is brought up to
// its full size. A chunk whose sizes do not fit is refused.
TEST(KQCamParameter, LoadingLengthensMillingAndRejectsBadChunks)
{
    platform::ByteWriter w;
    // 60 integers and 100 reals are 10 short in each array. The stored values keep their indices,
    // and the added integers read as 0.
    putBlock(w, 60, 100, 1);
    PrFile file(w.take());
    KQCamParameterMilling m;
    ASSERT_EQ(m.loadPart(&file), 1);
    EXPECT_EQ(m.integerCount(), 70);
    EXPECT_EQ(m.realCount(), 110);
    int v = -1;
    m.GetParameter(59, v);
    EXPECT_EQ(v, 60);
    m.GetParameter(69, v);
    EXPECT_EQ(v, 0);
    double d = -1;
    m.GetParameter(99, d);
    EXPECT_EQ(d, 49.5);

    // Other blocks keep what the file holds, longer or shorter.
    platform::ByteWriter w2;
    // The auxiliary block is built with 10 and 10; after loading it has 12 and 3, so index bounds
    // can differ from those of a new block.
    putBlock(w2, 12, 3);
    PrFile file2(w2.take());
    KQCamParameterAux aux;
    ASSERT_EQ(aux.loadPart(&file2), 1);
    EXPECT_EQ(aux.integerCount(), 12);
    EXPECT_EQ(aux.realCount(), 3);

    // A byte count of 0 keeps the constructed array.
    platform::ByteWriter w3;
    for (int x : {6100, 8, 0, 0})
        w3.i32(x);
    PrFile file3(w3.take());
    KQCamParameterEscape escape;
    ASSERT_EQ(escape.loadPart(&file3), 1);
    EXPECT_EQ(escape.integerCount(), 10);

    struct Bad {
        const char* what;
        std::vector<std::int32_t> words;
    };
    // The first row is well formed apart from its tag. The second claims 400 integer bytes in a
    // chunk of 12. In the third the integers fit and only the real count runs over. The fourth
    // claims 800 bytes in a file of 16.
    const Bad bad[] = {
        {"another chunk", {6101, 8, 0, 0}},
        {"integer bytes past the chunk", {6100, 12, 400, 1, 0}},
        {"real bytes past the chunk", {6100, 12, 4, 1, 800}},
        {"chunk past the file", {6100, 800, 4, 1}},
    };
    for (const Bad& b : bad) {
        platform::ByteWriter bw;
        for (std::int32_t x : b.words)
            bw.i32(x);
        PrFile f(bw.take());
        KQCamParameterAux block;
        block.SetParameter(0, 5);
        EXPECT_EQ(block.loadPart(&f), 0) << b.what;
        // The count must still be 10. In the third row one integer was readable before the real
        // count proved wrong, so this shows that the integer array is not replaced until the whole
        // chunk has been checked.
        EXPECT_EQ(block.integerCount(), 10) << b.what;
    }

    // A tool block needs its name chunk.
    platform::ByteWriter w4;
    // The block chunk is complete, with the tool's own 15 and 26, so the missing name is the only
    // reason left for the failure.
    putBlock(w4, 15, 26);
    PrFile file4(w4.take());
    KQCamParameterTool tool;
    EXPECT_EQ(tool.loadPart(&file4), 0);
}
