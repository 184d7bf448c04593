// SPDX-License-Identifier: GPL-3.0-or-later
// One copy of a save folder onto a card root, timed: "card_copy SAVE CARD verify|no-verify".
// The card root is emptied by the caller between runs; the seconds go to standard output.
#include <chrono>
#include <cstdio>
#include <string>

#include "card/CardCopy.h"
#include "card/CardPlan.h"
#include "reading/LoadGameConfig.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: card_copy SAVE CARD verify|no-verify\n", stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  try {
    const orvandel::LoadedGameConfig save = orvandel::LoadGameConfig(argv[1]);
    const auto plan = orvandel::card::PlanCardCopy(argv[1], save.settings, argv[2]);
    orvandel::card::CopyOptions options;
    options.verify = std::string(argv[3]) == "verify";
    orvandel::card::CopyToCard(plan, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.4f\n", took.count());
  return 0;
}
