#!/usr/bin/env python3
"""Whether every column of the well in the game's window has a block at rest
on its bottom row, read off the screen (exit 0 when so, 1 when not yet).
Usage: bottom_row_filled.py WINDOW   (windows.sh's wine_wait polls it)"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from full_run_play import Player, board  # noqa: E402

well = board(Player(sys.argv[1]).look())
sys.exit(0 if all(column[11] for column in well) else 1)
