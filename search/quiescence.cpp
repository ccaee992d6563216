/*
 * Starts the kept minor placement from the board and then runs the search for the named colour;
 * the order matters, because the search reads that placement before its first capture.
 */
#include "search/quiescence.h"

#include "search/search.h"

std::int32_t white_quiescence(T_Bitboard& board, std::int32_t alpha, std::int32_t beta, std::uint8_t ply,
                              std::uint8_t pv_node) {
    start_minor_placement(board);
    return quiescence<Colour::white>(board, alpha, beta, ply, pv_node);
}
std::int32_t black_quiescence(T_Bitboard& board, std::int32_t alpha, std::int32_t beta, std::uint8_t ply,
                              std::uint8_t pv_node) {
    start_minor_placement(board);
    return quiescence<Colour::black>(board, alpha, beta, ply, pv_node);
}
