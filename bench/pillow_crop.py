"""The peers' comparison of scripts/bench.sh: Pillow cuts a sheet into its
frames and writes them, one after another, to one file.

    pillow_crop.py SHEET OUT FRAME_WIDTH FRAME_HEIGHT COLUMNS ROWS
"""
import sys

from PIL import Image


def main():
    sheet, out = sys.argv[1], sys.argv[2]
    width, height, columns, rows = (int(value) for value in sys.argv[3:7])
    picture = Image.open(sheet)
    picture.load()
    with open(out, "wb") as frames:
        for row in range(rows):
            for column in range(columns):
                box = (column * width, row * height, (column + 1) * width, (row + 1) * height)
                frames.write(picture.crop(box).tobytes())


if __name__ == "__main__":
    main()
