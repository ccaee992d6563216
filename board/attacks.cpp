#include "board/attacks.h"

// The slider tables, built at compile time.
namespace {

// Multipliers that map every blocker subset of a bishop's relevant squares
// to a distinct slot (found once by a random search and fixed here).
constexpr Bitboard bishop_multipliers[64] = {
    0xa010041108003100ull, 0x006082020a002900ull, 0x6810010619200000ull, 0x08281a0520000408ull,
    0x0001104001000400ull, 0x0018901008048400ull, 0x00040a0210245280ull, 0x000200210808a402ull,
    0x9140048410821200ull, 0x0800091010820041ull, 0x20504804832202c0ull, 0x0100091401081000ull,
    0x8021011140000012ull, 0x0810020804450400ull, 0x208b0542109008a2ull, 0x0080084a08040204ull,
    0x0040e2a80811244cull, 0x2505022008008108ull, 0x0430220100420040ull, 0x010a040420220040ull,
    0x1105000290400000ull, 0x0093001200822120ull, 0x4000a62048043004ull, 0x280120048a015004ull,
    0x006090002a020814ull, 0x44042000240800d0ull, 0x01102800040a4400ull, 0x1004080080220040ull,
    0x0001001011004024ull, 0x0010044000805040ull, 0x0914041200820100ull, 0x0004821012821480ull,
    0x0024040500c05021ull, 0x0088611002080200ull, 0x0116080a00040020ull, 0x4000020080080080ull,
    0x2450450140840040ull, 0x0000880201484100ull, 0x0222020404020092ull, 0x8081110600002e00ull,
    0x2842101105000801ull, 0x1100809008001025ull, 0x00020202221c0400ull, 0x0422014022009020ull,
    0x0210046102100c00ull, 0xc004008082029102ull, 0x00aa461801101200ull, 0x0404080080201108ull,
    0x020542108c205002ull, 0x0410544804100100ull, 0x0040910841100000ull, 0x0400200042021100ull,
    0x00004204850400c0ull, 0x0200100410a42102ull, 0x1040020801210102ull, 0x0805040410420000ull,
    0x2884804130100200ull, 0x800c262201242000ull, 0x1058000194108800ull, 0x0014221054420204ull,
    0x0104000012a02200ull, 0x0200881003300100ull, 0x0140400202840100ull, 0x0402020801010201ull,
};

// The 32-bit build's multipliers: the low and the high word of the blockers,
// each times its own multiplier, folded together, give the slot (found the
// same way, for the same table layout).
constexpr std::uint32_t bishop_folds[64][2] = {
    {0x08230444u, 0x48084948u}, {0x04324404u, 0x00824202u}, {0x8d0842c4u, 0x00300020u}, {0x82090407u, 0x000c1100u},
    {0x40020210u, 0x02000120u}, {0x80920210u, 0x0c000000u}, {0x00110410u, 0x04840400u}, {0x21820a49u, 0x04212002u},
    {0x08041410u, 0x82008c26u}, {0x00000411u, 0x044404a7u}, {0x0c002418u, 0xc202c002u}, {0x28200441u, 0x00214200u},
    {0x0020620au, 0x06100000u}, {0x00000132u, 0x08060090u}, {0x10000508u, 0x08240400u}, {0x14001a02u, 0x020a0301u},
    {0x00042009u, 0x60180a20u}, {0x10100028u, 0x01080090u}, {0x08140602u, 0x42001150u}, {0x04020104u, 0x25220004u},
    {0x0000601au, 0x20542020u}, {0x50028001u, 0x10054102u}, {0x00260004u, 0x2a022222u}, {0x00002006u, 0x00a40400u},
    {0x00044010u, 0x04900400u}, {0xe4821010u, 0x2a040902u}, {0x01480620u, 0x01150501u}, {0x81108490u, 0x00820200u},
    {0x00002400u, 0x88090808u}, {0x20082081u, 0x00320400u}, {0x24010104u, 0x04440300u}, {0x08510042u, 0x01014882u},
    {0x80042006u, 0x10181050u}, {0x40148414u, 0x01039000u}, {0xa2110042u, 0x00012580u}, {0x09013208u, 0x08258080u},
    {0xa4408086u, 0x02002020u}, {0x00010041u, 0xa0020500u}, {0x02014106u, 0x20021204u}, {0x22030041u, 0x048a00a0u},
    {0x000c0414u, 0xc0002400u}, {0x28031808u, 0x04000a00u}, {0x0b041842u, 0x62129108u}, {0x0000000au, 0x08000188u},
    {0x00002401u, 0x04000a90u}, {0x00400808u, 0x00a00140u}, {0x01200494u, 0x00c884aau}, {0x002840c1u, 0x02080340u},
    {0x80040444u, 0x06880109u}, {0x01420101u, 0x11110104u}, {0x10002104u, 0x01040020u}, {0x60900002u, 0x10540880u},
    {0x04002013u, 0x20220011u}, {0x408ec012u, 0x080182c0u}, {0x1c100210u, 0x0440bc00u}, {0x20180868u, 0x0084a101u},
    {0x80828349u, 0x08200a81u}, {0x00000111u, 0x8a020609u}, {0xa0000103u, 0x0284b010u}, {0x20810000u, 0x05421200u},
    {0x08008002u, 0x30060600u}, {0x34800210u, 0x42906100u}, {0x00004008u, 0x01010308u}, {0x00033012u, 0x44064181u},
};

// The four rays of a slider in the order of the digits below; `up` marks the
// rays whose nearest blocker is the lowest set bit.
struct Rays {
    const attack_detail::Table* ray[4];
    bool up[4];
};
constexpr Rays bishop_rays = {{&ray_north_east, &ray_north_west, &ray_south_east, &ray_south_west}, {true, true, false, false}};

// The square's relevant squares (every square of a ray but the last),
// multipliers and shift.
constexpr MagicIndex magic_index(unsigned s, const Rays& rays, Bitboard multiplier, const std::uint32_t (&fold)[2]) {
    MagicIndex m{};
    for (int d = 0; d < 4; ++d) {
        const Bitboard ray = (*rays.ray[d])[s];
        if (ray) m.mask |= ray & ~square_bit[rays.up[d] ? 63 - std::countl_zero(ray) : std::countr_zero(ray)];
    }
    m.multiplier = multiplier;
    m.fold_low = fold[0];
    m.fold_high = fold[1];
    // At most 12 relevant squares: every shift is at least 52 (the 32-bit
    // lookup relies on it).
    m.shift = 64u - unsigned(std::popcount(m.mask));
    return m;
}

// Calls visit(blockers, reach, number) for every blocker set of a slider on
// s, where `number` tells the reach sets of the square apart: the four
// counts of squares reached on the rays, less one, are the digits of a
// number whose bases are the rays' lengths (1 for a ray off the board), so
// that every reach set has a number of its own below the product of the
// bases (at most 144 for a rook, on a square in the centre: 3 x 4 x 3 x 4).
// The blocker sets of each ray are taken apart and every set of the square
// is one of each ray's, ORed.
template <typename Visit> constexpr unsigned every_blocker_set(unsigned s, const Rays& rays, Bitboard mask, Visit visit) {
    struct Part {
        Bitboard blockers, reach;
        unsigned digit;
    };
    Part parts[4][64]{};
    unsigned counts[4]{}, bases[4]{};
    for (int d = 0; d < 4; ++d) {
        const Bitboard ray = (*rays.ray[d])[s], inner = ray & mask;
        bases[d] = ray ? unsigned(std::popcount(ray)) : 1u;
        Bitboard occ = 0;
        do {
            Bitboard part = ray;
            if (occ) {
                const int b = rays.up[d] ? std::countr_zero(occ) : 63 - std::countl_zero(occ);
                part = ray & ~(*rays.ray[d])[b];
            }
            const unsigned reached = unsigned(std::popcount(part));
            parts[d][counts[d]++] = {occ, part, reached ? reached - 1 : 0};
            occ = (occ - inner) & inner;
        } while (occ);
    }
    for (unsigned a = 0; a < counts[0]; ++a)
        for (unsigned b = 0; b < counts[1]; ++b)
            for (unsigned c = 0; c < counts[2]; ++c) {
                const Part &pa = parts[0][a], &pb = parts[1][b], &pc = parts[2][c];
                const unsigned high = ((pa.digit * bases[1] + pb.digit) * bases[2] + pc.digit) * bases[3];
                const Bitboard occ = pa.blockers | pb.blockers | pc.blockers;
                const Bitboard reach = pa.reach | pb.reach | pc.reach;
                for (unsigned d = 0; d < counts[3]; ++d)
                    visit(occ | parts[3][d].blockers, reach | parts[3][d].reach, high + parts[3][d].digit);
            }
    return bases[0] * bases[1] * bases[2] * bases[3];
}

// The bishop's slots hold its reach sets; a bishop reaches at least one
// square from every square, so 0 marks a slot that no blocker set fills.
constexpr unsigned bishop_slot_count = 5248;
struct BishopTables {
    Bitboard slots[bishop_slot_count];
    MagicIndex index[64];
    unsigned first_slot[64];
};
constexpr BishopTables bishop_tables_for_every_square() {
    BishopTables t{};
    unsigned slot = 0;
    for (unsigned s = 0; s < 64; ++s) {
        const MagicIndex m = t.index[s] = magic_index(s, bishop_rays, bishop_multipliers[s], bishop_folds[s]);
        t.first_slot[s] = slot;
        every_blocker_set(s, bishop_rays, m.mask, [&](Bitboard occ, Bitboard reach, unsigned) {
            Bitboard& x = t.slots[slot + m.index(occ)];
            // Two blocker sets of different reach in one slot stop the
            // compilation here.
            if (x && x != reach) throw "two reaches in one slot";
            x = reach;
        });
        slot += 1u << (64 - m.shift);
    }
    if (slot != bishop_slot_count) throw "the table's size is wrong";
    return t;
}
constexpr BishopTables bishop_tables = bishop_tables_for_every_square();

constexpr std::array<Magic, 64> bishop_records() {
    std::array<Magic, 64> r{};
    for (unsigned s = 0; s < 64; ++s) {
        static_cast<MagicIndex&>(r[s]) = bishop_tables.index[s];
        r[s].attacks = bishop_tables.slots + bishop_tables.first_slot[s];
    }
    return r;
}
}  // namespace

constexpr std::array<Magic, 64> bishop_magics = bishop_records();

#if UINTPTR_MAX == 0xFFFFFFFFu
// The 32-bit build's rook tables (the 64-bit build looks the rook up by its
// rank and its file, in board/attacks.h).
namespace {

// The low and the high word's multipliers of the rook's slots, found as the
// bishop's are (no 64-bit multiplier: the 32-bit lookup folds its two
// products).
constexpr std::uint32_t rook_folds[64][2] = {
    {0x20804020u, 0x08400480u}, {0x20400020u, 0x00104240u}, {0x00404008u, 0x00152000u}, {0x210004a1u, 0x10100488u},
    {0x00810068u, 0xc0800400u}, {0x87801102u, 0x01040080u}, {0x01010502u, 0x02010890u}, {0x80400083u, 0x2400a040u},
    {0x00084020u, 0x0c021042u}, {0x01002020u, 0x40100802u}, {0x81910041u, 0x20200010u}, {0x00020410u, 0x52001060u},
    {0x10141008u, 0x00040011u}, {0x14060012u, 0x060a5084u}, {0x10210081u, 0x00109c02u}, {0x020c0801u, 0x09404008u},
    {0x00808040u, 0x04412002u}, {0x00020808u, 0x462801c1u}, {0x00044202u, 0x10008020u}, {0x00c40408u, 0x10000880u},
    {0x08050024u, 0x00228840u}, {0x1b440102u, 0x00034008u}, {0x00400402u, 0x20110802u}, {0xd4010201u, 0x00012254u},
    {0x28108001u, 0x00410020u}, {0x04028061u, 0x40400180u}, {0x82820982u, 0x04201040u}, {0x2888500eu, 0x02202010u},
    {0x00020801u, 0x0a31203cu}, {0x46225902u, 0x210c1200u}, {0x0048340au, 0x08218200u}, {0x0c021082u, 0x01024194u},
    {0x26004401u, 0x41008000u}, {0x25201040u, 0x0d100800u}, {0x21044820u, 0x49003300u}, {0x088080b0u, 0x00800844u},
    {0x00208004u, 0x00800800u}, {0x0100084cu, 0x02080600u}, {0x0080020au, 0x22000144u}, {0x49284241u, 0x00400080u},
    {0x00018044u, 0x40208001u}, {0x0000a010u, 0x00c2c001u}, {0x1020240au, 0x10802008u}, {0x00001108u, 0x00808200u},
    {0xa0004019u, 0x00104006u}, {0x15008412u, 0x64901040u}, {0x9800c502u, 0x10610100u}, {0x04044001u, 0x84688080u},
    {0x00202681u, 0x00804100u}, {0x10050040u, 0x00208500u}, {0x02012004u, 0x08900020u}, {0x00101002u, 0x01002210u},
    {0x0000c824u, 0x08020880u}, {0x02008402u, 0x00040080u}, {0x04200205u, 0x02000102u}, {0x008100c3u, 0x01008100u},
    {0x892040a1u, 0x10321082u}, {0x614230c2u, 0x01054412u}, {0x28010023u, 0x40081041u}, {0x000048a1u, 0x81041001u},
    {0x02001222u, 0x44040802u}, {0x000c0813u, 0x10842001u}, {0x20010002u, 0x00208c81u}, {0x00108059u, 0x18808027u},
};

constexpr Rays rook_rays = {{&ray_north, &ray_south, &ray_east, &ray_west}, {true, false, true, false}};

// The rook's slots hold the number of the reach set in the square's list;
// 255 marks a slot that no blocker set fills.
constexpr unsigned rook_slot_count = 102400, rook_set_count = 4900;
struct RookTables {
    std::uint8_t slots[rook_slot_count];
    Bitboard sets[rook_set_count];
    MagicIndex index[64];
    unsigned first_slot[64], first_set[64];
};
constexpr RookTables rook_tables_for_every_square() {
    RookTables t{};
    for (auto& x : t.slots) x = 255;
    unsigned slot = 0, set = 0;
    for (unsigned s = 0; s < 64; ++s) {
        const MagicIndex m = t.index[s] = magic_index(s, rook_rays, 0, rook_folds[s]);
        t.first_slot[s] = slot;
        t.first_set[s] = set;
        Bitboard* const sets = t.sets + set;
        set += every_blocker_set(s, rook_rays, m.mask, [&](Bitboard occ, Bitboard reach, unsigned number) {
            std::uint8_t& x = t.slots[slot + m.index(occ)];
            if (x != 255 && x != number) throw "two reaches in one slot";
            x = std::uint8_t(number);
            sets[number] = reach;
        });
        slot += 1u << (64 - m.shift);
    }
    if (slot != rook_slot_count || set != rook_set_count) throw "the tables' sizes are wrong";
    return t;
}
constexpr RookTables rook_tables = rook_tables_for_every_square();

constexpr RookSquares rook_records() {
    RookSquares r{};
    for (unsigned s = 0; s < 64; ++s) {
        const MagicIndex& m = rook_tables.index[s];
        r.mask[s] = m.mask;
        r.shift[s] = m.shift;
        r.fold_low[s] = m.fold_low;
        r.fold_high[s] = m.fold_high;
        r.slots[s] = rook_tables.slots + rook_tables.first_slot[s];
        r.reaches[s] = rook_tables.sets + rook_tables.first_set[s];
    }
    return r;
}

}  // namespace

constexpr RookSquares rook_squares = rook_records();
#endif
