#!/bin/sh
# Makes two_programs.ts (two services, each an MPEG-2 video and an MPEG audio
# stream, 3 s, small bit rate) and two_programs.ffprobe.json, what ffprobe
# reads from it, next to this script. Needs ffmpeg (Debian package ffmpeg).
# Two programs need -program; -mpegts_service_id only names a single one.
set -e
cd "$(dirname "$0")"
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc=size=160x120:rate=25:duration=3" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=3" \
  -f lavfi -i "testsrc2=size=160x120:rate=25:duration=3" \
  -f lavfi -i "sine=frequency=880:sample_rate=48000:duration=3" \
  -map 0:v -map 1:a -map 2:v -map 3:a \
  -c:v mpeg2video -b:v 60k -qmax 31 -g 25 -c:a mp2 -b:a 32k \
  -program title=Test-One:program_num=257:st=0:st=1 \
  -program title=Test-Two:program_num=258:st=2:st=3 \
  -metadata:p:0 service_provider=Sim-Test -metadata:p:1 service_provider=Sim-Test \
  -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
  -f mpegts -mpegts_transport_stream_id 0x0123 -mpegts_original_network_id 0x2222 \
  -mpegts_pmt_start_pid 0x0100 -mpegts_start_pid 0x0200 \
  two_programs.ts
ffprobe -hide_banner -loglevel error -show_programs -of json two_programs.ts > two_programs.ffprobe.json
