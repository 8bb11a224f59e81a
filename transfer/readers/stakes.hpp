#pragma once
// The big blind of a stakes text: "1/2", "$2/$5", "5-10", "0.50/1 NLH",
// "1/2/5" (with a straddle: still 2) give the second amount; a game name with
// a maximum buy-in ("NL200", "PLO 100") gives a hundredth of it, since those
// names count the buy-in in big blinds of 100; a lone amount is the big blind.
#include <optional>
#include <string>
#include <string_view>

#include "transfer/readers/number_styles.hpp"

namespace varnio {

std::optional<double> big_blind_of_stakes(std::string_view text, NumberStyle style);

// All the blinds of a stakes text: "1/2" and "$2/$5" give a small and a big
// blind, "5/10/20" a straddle too; a lone amount or a game name with a
// maximum buy-in gives the big blind alone.
struct Stakes {
  std::optional<double> small_blind;
  double big_blind = 0;
  std::optional<double> straddle;
};
std::optional<Stakes> read_stakes(std::string_view text, NumberStyle style);

}  // namespace varnio

namespace varnio {

// A game's name with its stakes in it, as a tracker's single "Game" column
// writes it: "NL Hold'em 1/2", "NLH 2/5", "PLO $1/$2", "1/2 NL". The stakes
// are the one word made of amounts between slashes; the game is the rest, its
// words kept as written. Nothing when no such word is there (a tournament's
// "Sunday Deepstack $250 NLH") or when nothing is left for the game.
struct GameAndStakes {
  std::string game;
  Stakes stakes;
};
std::optional<GameAndStakes> split_game_and_stakes(std::string_view text, NumberStyle style);

}  // namespace varnio
