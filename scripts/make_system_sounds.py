#!/usr/bin/env python3
"""Writes the project's own system sounds into data/sound/ ("sound\\<name>.wav", file kind 9, the
fallback of the ".ogg" kind 8): 16-bit mono PCM at 22050 Hz, each a fraction of a second.
  se001  accept: a short bright blip rising a little
  se002  cancel: a lower blip falling away
  se003  refusal: a low double buzz
  se004  cursor: a soft tick as a button lights up or the log's selection moves
  se005  screenshot: a shutter's two clicks over a burst of noise
  se087  a purchase or sale in the shop: two coins' clinks, the second higher
  se076  the effect volume's sample on the settings' sound page: a bell-like chime
  se023  a spell's spark shower: a quick high glide falling away
  se910  a resonance's strike: a low ring
  se911  a resonance's answer: a higher ring a little after it
  se089  a blood splat: a short wet thud falling away
Every sound starts and ends at silence (short fades), so nothing clicks. The noise comes from a
fixed seed, so the outputs are the same on every run. Run from the repository root; the outputs
are kept in the repository."""
import math
import os
import random
import struct
import wave

RATE = 22050
PEAK = 0.5  # of full scale, so two at once stay below clipping
FOLDER = os.path.join("data", "sound")


def envelope(t, length, attack=0.004, release=0.012):
    """Fades in over `attack` seconds and out over the last `release` seconds."""
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    fall = min(1.0, (length - t) / release) if release > 0 else 1.0
    return max(0.0, min(rise, fall))


def glide(start, end, length, decay, harmonics=((1, 1.0),)):
    """A tone sliding from `start` to `end` Hz over `length` seconds, fading by exp(-t / decay)."""
    samples = []
    phase = 0.0
    frames = int(length * RATE)
    for i in range(frames):
        t = i / RATE
        frequency = start + (end - start) * (t / length)
        phase += 2 * math.pi * frequency / RATE
        tone = sum(weight * math.sin(n * phase) for n, weight in harmonics)
        samples.append(tone * math.exp(-t / decay) * envelope(t, length))
    return samples


def buzz(frequency, length, pulses):
    """A band-limited square wave in `pulses` equal bursts with short gaps between them."""
    samples = []
    frames = int(length * RATE)
    pulse_frames = frames // pulses
    gap = int(0.025 * RATE)
    for i in range(frames):
        t = i / RATE
        within = i % pulse_frames
        if within >= pulse_frames - gap:
            samples.append(0.0)
            continue
        pulse_length = (pulse_frames - gap) / RATE
        phase = 2 * math.pi * frequency * t
        square = sum(math.sin(n * phase) / n for n in range(1, 16, 2))
        samples.append(square * envelope(within / RATE, pulse_length, 0.003, 0.008))
    return samples


def shutter(length):
    """Two short clicks of filtered noise, the second a little quieter, over a soft hiss."""
    noise = random.Random(5)
    samples = []
    low = 0.0
    frames = int(length * RATE)
    for i in range(frames):
        t = i / RATE
        low += 0.35 * (noise.uniform(-1.0, 1.0) - low)
        click = math.exp(-t / 0.006) + 0.7 * (math.exp(-(t - 0.07) / 0.008) if t >= 0.07 else 0.0)
        hiss = 0.15 * math.exp(-t / 0.05)
        samples.append(low * (click + hiss) * envelope(t, length, 0.001, 0.01))
    return samples


def chime(length):
    """A bell-like tone: a fundamental with two inharmonic partials that die away sooner."""
    samples = []
    frames = int(length * RATE)
    for i in range(frames):
        t = i / RATE
        tone = (math.sin(2 * math.pi * 880 * t) * math.exp(-t / 0.35) +
                0.4 * math.sin(2 * math.pi * 880 * 2.76 * t) * math.exp(-t / 0.12) +
                0.2 * math.sin(2 * math.pi * 880 * 5.4 * t) * math.exp(-t / 0.05))
        samples.append(tone * envelope(t, length, 0.002, 0.05))
    return samples


def write(name, samples):
    """Scales the samples to PEAK and writes them as data/sound/<name>.wav."""
    top = max(abs(s) for s in samples) or 1.0
    frames = b"".join(struct.pack("<h", int(round(s / top * PEAK * 32767))) for s in samples)
    os.makedirs(FOLDER, exist_ok=True)
    with wave.open(os.path.join(FOLDER, name + ".wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    write("se001", glide(1320, 1760, 0.08, 0.05, ((1, 1.0), (2, 0.25))))
    write("se002", glide(660, 440, 0.10, 0.06, ((1, 1.0), (2, 0.2))))
    write("se003", buzz(150, 0.22, 2))
    write("se004", glide(1000, 1000, 0.03, 0.012))
    write("se005", shutter(0.12))
    write("se076", chime(0.6))
    write("se087", glide(2093, 2093, 0.07, 0.025, ((1, 1.0), (2.76, 0.35)))
           + glide(2637, 2637, 0.14, 0.04, ((1, 1.0), (2.76, 0.35))))
    write("se023", glide(2400, 1200, 0.18, 0.08, ((1, 1.0), (3, 0.3))))
    write("se910", glide(330, 320, 0.5, 0.25, ((1, 1.0), (2, 0.5), (3, 0.2))))
    write("se911", glide(660, 640, 0.4, 0.2, ((1, 1.0), (2, 0.4))))
    write("se089", glide(220, 70, 0.16, 0.06, ((1, 1.0), (1.5, 0.3))))


if __name__ == "__main__":
    main()
