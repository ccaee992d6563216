#include "board/attacks.h"

// Multipliers that map every blocker subset of a bishop's relevant squares
// to a distinct slot (found once by a random search and fixed here).
namespace {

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

Bitboard bishop_table[5248];

// Reach along four rays, the first blocker included, found square by square.
Bitboard slide(unsigned s, Bitboard occupied, const int (&d)[4][2]) {
    Bitboard a = 0;
    for (const auto& step : d) {
        int f = int(s % 8) + step[0], r = int(s / 8) + step[1];
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            const Bitboard b = Bitboard(1) << (8 * r + f);
            a |= b;
            if (occupied & b) break;
            f += step[0];
            r += step[1];
        }
    }
    return a;
}

// The squares whose occupancy matters: the rays without their last square.
Bitboard relevant(unsigned s, const int (&d)[4][2]) {
    Bitboard a = 0;
    for (const auto& step : d) {
        int f = int(s % 8) + step[0], r = int(s / 8) + step[1];
        while (f + step[0] >= 0 && f + step[0] < 8 && r + step[1] >= 0 && r + step[1] < 8) {
            a |= Bitboard(1) << (8 * r + f);
            f += step[0];
            r += step[1];
        }
    }
    return a;
}

void fill(Magic (&magics)[64], const Bitboard (&multipliers)[64], const std::uint32_t (&folds)[64][2],
          Bitboard* table, const int (&d)[4][2]) {
    Bitboard* next = table;
    for (unsigned s = 0; s < 64; ++s) {
        Magic& m = magics[s];
        m.mask = relevant(s, d);
        m.multiplier = multipliers[s];
        m.fold_low = folds[s][0];
        m.fold_high = folds[s][1];
        // At most 12 relevant squares: every shift is at least 52 (the
        // 32-bit lookup relies on it).
        m.shift = 64u - unsigned(std::popcount(m.mask));
        m.attacks = next;
        Bitboard occ = 0;
        do {
            next[m.index(occ)] = slide(s, occ, d);
            occ = (occ - m.mask) & m.mask;
        } while (occ);
        next += std::size_t(1) << (64 - m.shift);
    }
}

constexpr int bishop_steps[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

}  // namespace

Magic bishop_magics[64];

void init_slider_tables() {
    if (bishop_magics[0].attacks) return;  // filled already
    fill(bishop_magics, bishop_multipliers, bishop_folds, bishop_table, bishop_steps);
}
