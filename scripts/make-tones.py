#!/usr/bin/env python3
"""Synthesises Nuvel's two phase tones into data/sounds/.

Pop marks an inhale: a soft, low bubble whose pitch falls. Tink marks an exhale: a
small, bright bell that fades. Both are short and quiet; Nuvel plays them at 0.3 volume.
"""
import math
import struct
import wave
from pathlib import Path

RATE = 44100


def envelope(t, attack, decay):
    rise = min(1.0, t / attack)
    return rise * math.exp(-t / decay)


def pop(t):
    # Pitch glides from 620 Hz down to 280 Hz; the phase integrates the glide.
    f0, f1, glide = 620.0, 280.0, 0.05
    phase = 2 * math.pi * (f1 * t + (f0 - f1) * glide * (1 - math.exp(-t / glide)))
    return 0.55 * envelope(t, 0.003, 0.035) * math.sin(phase)


def tink(t):
    partials = ((1760.0, 1.0, 0.16), (4752.0, 0.35, 0.05), (7040.0, 0.12, 0.025))
    tone = sum(a * math.exp(-t / d) * math.sin(2 * math.pi * f * t) for f, a, d in partials)
    return 0.4 * min(1.0, t / 0.002) * tone


def write(name, shape, seconds):
    path = Path(__file__).resolve().parent.parent / "data" / "sounds" / f"{name}.wav"
    frames = bytearray()
    count = int(RATE * seconds)
    for i in range(count):
        t = i / RATE
        # A short fade at the very end so the sound never stops with a click.
        tail = min(1.0, (count - i) / (0.01 * RATE))
        sample = max(-1.0, min(1.0, shape(t) * tail))
        frames += struct.pack("<h", int(sample * 32767))
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    write("Pop", pop, 0.18)
    write("Tink", tink, 0.45)
