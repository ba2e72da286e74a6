#!/bin/sh
# Makes cbr_one_program.ts (one service: MPEG-2 video and MPEG audio, 2 s,
# constant 600 kbit/s multiplex with null packets, a PCR at most every 20 ms)
# and cbr_one_program.ffprobe.json, what ffprobe reads from it, next to this
# script. Needs ffmpeg (Debian package ffmpeg).
set -e
cd "$(dirname "$0")"
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc=size=160x120:rate=25:duration=2" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" \
  -map 0:v -map 1:a \
  -c:v mpeg2video -b:v 200k -maxrate 200k -bufsize 200k -g 25 -c:a mp2 -b:a 64k \
  -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
  -f mpegts -muxrate 600000 -pcr_period 20 \
  -mpegts_service_id 0x0101 -mpegts_pmt_start_pid 0x0100 -mpegts_start_pid 0x0200 \
  cbr_one_program.ts
ffprobe -hide_banner -loglevel error -show_programs -show_entries program=program_id,pcr_pid,pmt_pid \
  -of json cbr_one_program.ts > cbr_one_program.ffprobe.json
