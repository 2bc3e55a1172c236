/* An emulated MMC CD writer for tests: loaded with LD_PRELOAD into the unmodified cdrdao, it
 * makes one device path behave like a CD-R/RW writer reached through the kernel's SCSI
 * pass-through (SG_IO). Every other path and descriptor goes to the C library untouched.
 *
 * Environment:
 *   FAKESG_DEVICE    the emulated node (default /dev/fakecd)
 *   FAKESG_DISC      cdr-empty (default), cdrw-empty, cdrw-written, cdr-written, none
 *   FAKESG_STATE     a file holding the disc word; read at every open and rewritten when a
 *                    write or a blank changes the disc (a test swaps discs by writing to it)
 *   FAKESG_CAPACITY  capacity in blocks (default 359849, 79:57:74)
 *   FAKESG_NOMMC=1   the drive reports no MMC capabilities
 *   FAKESG_FAIL_CUE=1  every SEND CUE SHEET is refused
 *   FAKESG_DENY=1    opening the node fails with "Permission denied"
 *   FAKESG_OUT       file that receives every WRITE(10) payload of a real (not test) write
 *   FAKESG_TRACE     file that receives one line per SCSI command (opcode, result)
 *   FAKESG_SWAP_ON_EJECT=1  an eject replaces the disc by a new one of FAKESG_DISC's kind
 *   FAKESG_KBPS      the drive writes at this many kilobytes per second (default: at once)
 *   FAKESG_GONE_AFTER  number of WRITE(10) commands after which the drive stops answering
 *   FAKESG_IMAGE     a raw image (2352-byte sectors) the written disc holds: reads return its
 *                    sectors; FAKESG_TRACKS gives the start blocks of its tracks ("0 1050")
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <scsi/sg.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

enum { DiscNone, DiscCdrEmpty, DiscCdrwEmpty, DiscCdrWritten, DiscCdrwWritten };

static int g_fd = -1;
static int g_disc = DiscCdrEmpty;
static int g_testWrite = 0;
static int g_wroteReal = 0;
static long g_writes = 0;
static int g_reserved = 65536;
static int g_timeout = 0;

static const char* env(const char* name, const char* fallback) {
  const char* v = getenv(name);
  return (v && *v) ? v : fallback;
}

static const char* device_path(void) { return env("FAKESG_DEVICE", "/dev/fakecd"); }

static int parse_disc(const char* word) {
  if (!strncmp(word, "none", 4)) return DiscNone;
  if (!strncmp(word, "cdrw-empty", 10)) return DiscCdrwEmpty;
  if (!strncmp(word, "cdrw-written", 12)) return DiscCdrwWritten;
  if (!strncmp(word, "cdr-written", 11)) return DiscCdrWritten;
  return DiscCdrEmpty;
}

static const char* disc_word(int disc) {
  switch (disc) {
    case DiscNone: return "none";
    case DiscCdrwEmpty: return "cdrw-empty";
    case DiscCdrwWritten: return "cdrw-written";
    case DiscCdrWritten: return "cdr-written";
    default: return "cdr-empty";
  }
}

static void load_disc(void) {
  const char* state = getenv("FAKESG_STATE");
  if (state && *state) {
    FILE* f = fopen(state, "r");
    if (f) {
      char word[64] = {0};
      if (fgets(word, sizeof word, f)) {
        fclose(f);
        g_disc = parse_disc(word);
        return;
      }
      fclose(f);
    }
  }
  g_disc = parse_disc(env("FAKESG_DISC", "cdr-empty"));
}

static void store_disc(void) {
  const char* state = getenv("FAKESG_STATE");
  if (!state || !*state) return;
  FILE* f = fopen(state, "w");
  if (!f) return;
  fprintf(f, "%s\n", disc_word(g_disc));
  fclose(f);
}

static int is_rw(void) { return g_disc == DiscCdrwEmpty || g_disc == DiscCdrwWritten; }
static int is_empty(void) { return g_disc == DiscCdrEmpty || g_disc == DiscCdrwEmpty; }
static long capacity(void) { return atol(env("FAKESG_CAPACITY", "359849")); }

static void trace(const unsigned char* cdb, int len, const char* result) {
  const char* path = getenv("FAKESG_TRACE");
  if (!path || !*path) return;
  FILE* f = fopen(path, "a");
  if (!f) return;
  for (int i = 0; i < len; ++i) fprintf(f, "%02x ", cdb[i]);
  fprintf(f, "-> %s\n", result);
  fclose(f);
}

static void put16(unsigned char* p, unsigned v) {
  p[0] = (unsigned char)(v >> 8);
  p[1] = (unsigned char)v;
}
static void put32(unsigned char* p, uint32_t v) {
  p[0] = (unsigned char)(v >> 24);
  p[1] = (unsigned char)(v >> 16);
  p[2] = (unsigned char)(v >> 8);
  p[3] = (unsigned char)v;
}
static void msf(unsigned char* p, long lba) {
  lba += 150;
  p[0] = 0;
  p[1] = (unsigned char)(lba / 4500);
  p[2] = (unsigned char)((lba / 75) % 60);
  p[3] = (unsigned char)(lba % 75);
}

/* Data returned to the caller: copies at most the caller's buffer and sets the residue. */
static int reply(sg_io_hdr_t* h, const unsigned char* data, size_t len) {
  size_t n = len < h->dxfer_len ? len : h->dxfer_len;
  if (h->dxferp && h->dxfer_len) {
    memset(h->dxferp, 0, h->dxfer_len);
    if (n) memcpy(h->dxferp, data, n);
  }
  h->resid = (int)(h->dxfer_len - n);
  return 0;
}

static int check(sg_io_hdr_t* h, int key, int asc, int ascq) {
  unsigned char sense[18] = {0};
  sense[0] = 0x70;
  sense[2] = (unsigned char)key;
  sense[7] = 10;
  sense[12] = (unsigned char)asc;
  sense[13] = (unsigned char)ascq;
  h->status = 0x02;
  h->masked_status = 0x01;
  h->driver_status = 0x08;
  h->info |= SG_INFO_CHECK;
  if (h->sbp && h->mx_sb_len) {
    size_t n = h->mx_sb_len < sizeof sense ? h->mx_sb_len : sizeof sense;
    memcpy(h->sbp, sense, n);
    h->sb_len_wr = (unsigned char)n;
  }
  return 1;
}

/* The written disc: by default two data tracks, 450 and 447 blocks, as a Video CD image of 897
 * blocks; with FAKESG_IMAGE the image's tracks. */
#define MAX_TRACKS 99
static long g_starts[MAX_TRACKS + 1];
static int g_tracks = 0;
static FILE* g_image = NULL;

static void load_layout(void) {
  if (g_tracks) return;
  const char* image = getenv("FAKESG_IMAGE");
  long leadOut = 897;
  if (image && *image) {
    g_image = fopen(image, "rb");
    if (g_image && fseek(g_image, 0, SEEK_END) == 0) leadOut = ftell(g_image) / 2352;
    const char* p = env("FAKESG_TRACKS", "0");
    char* end;
    while (*p && g_tracks < MAX_TRACKS) {
      long start = strtol(p, &end, 10);
      if (end == p) break;
      g_starts[g_tracks++] = start;
      p = end;
      while (*p == ' ' || *p == ',') ++p;
    }
  }
  if (!g_tracks) {
    g_starts[0] = 0;
    g_starts[1] = 450;
    g_tracks = 2;
  }
  g_starts[g_tracks] = leadOut;
}

static int track_count(void) { load_layout(); return g_tracks; }
/* Start block of a track (1-based); the track after the last is the lead-out. */
static long track_start(int track) { load_layout(); return g_starts[track - 1]; }
static long lead_out(void) { load_layout(); return g_starts[g_tracks]; }

/* One 2352-byte sector of the image (zeros without one). */
static void image_sector(long lba, unsigned char* sector) {
  memset(sector, 0, 2352);
  if (!g_image || lba < 0 || lba >= lead_out()) return;
  if (fseek(g_image, lba * 2352L, SEEK_SET) == 0) {
    size_t got = fread(sector, 1, 2352, g_image);
    (void)got;
  }
}

/* READ CD and READ(10): each block the caller asked for, cut to its size (the whole raw
 * sector, the 2336 bytes after the header, or the 2048 bytes of form 1 data). */
static int read_blocks(sg_io_hdr_t* h, long lba, long count) {
  if (!h->dxferp || !h->dxfer_len || count <= 0) return reply(h, NULL, 0);
  size_t block = h->dxfer_len / (size_t)count;
  unsigned char* out = h->dxferp;
  unsigned char sector[2352];
  memset(out, 0, h->dxfer_len);
  for (long i = 0; i < count; ++i) {
    image_sector(lba + i, sector);
    size_t offset = block >= 2352 ? 0 : block >= 2336 ? 16 : 24;
    size_t n = block >= 2352 ? 2352 : block >= 2336 ? 2336 : (block < 2048 ? block : 2048);
    memcpy(out + (size_t)i * block, sector + offset, n);
  }
  h->resid = 0;
  return 0;
}

static int inquiry(sg_io_hdr_t* h) {
  unsigned char d[36] = {0};
  d[0] = 0x05;
  d[1] = 0x80;
  d[2] = 0x05;
  d[3] = 0x02;
  d[4] = 31;
  memcpy(d + 8, "FAKEVEND", 8);
  memcpy(d + 16, "FAKE CD-RW 48X  ", 16);
  memcpy(d + 32, "1.00", 4);
  return reply(h, d, sizeof d);
}

static int mode_sense(sg_io_hdr_t* h, const unsigned char* cdb) {
  int page = cdb[2] & 0x3f;
  unsigned char d[8 + 64] = {0};
  unsigned char* p = d + 8;
  int plen;
  if (page == 0x2a) {
    if (getenv("FAKESG_NOMMC") && *getenv("FAKESG_NOMMC") == '1') return check(h, 5, 0x24, 0);
    plen = 28;
    p[0] = 0x2a;
    p[1] = (unsigned char)(plen - 2);
    p[2] = 0x03;             /* reads CD-R, CD-RW */
    p[3] = 0x07;             /* writes CD-R, CD-RW, test write */
    p[4] = 0x70 | 0x80;      /* mode 2 form 1/2, multi-session, BURN-Proof */
    p[5] = 0x3f;             /* CD-DA, accurate, R-W, C2, ISRC */
    p[6] = 0x29;             /* lock, eject, tray */
    put16(p + 8, 48 * 176);  /* maximum read speed */
    put16(p + 12, 2048);     /* buffer size, kB */
    put16(p + 14, 48 * 176);
    put16(p + 18, 48 * 176); /* maximum write speed */
    put16(p + 20, 48 * 176); /* current write speed */
  } else if (page == 0x05) {
    plen = 52;
    p[0] = 0x05;
    p[1] = (unsigned char)(plen - 2);
    p[2] = (unsigned char)(0x02 | (g_testWrite ? 0x10 : 0)); /* SAO */
    p[3] = 0x04;
    p[4] = 0x08;
    p[8] = 0x20;
    put16(p + 10, 0);
    put16(p + 12, 150);
  } else {
    return check(h, 5, 0x24, 0);
  }
  put16(d, (unsigned)(6 + plen));
  return reply(h, d, (size_t)(8 + plen));
}

static void mode_select(sg_io_hdr_t* h) {
  const unsigned char* d = h->dxferp;
  if (!d || h->dxfer_len < 11) return;
  unsigned bd = (unsigned)(d[6] << 8 | d[7]);
  const unsigned char* p = d + 8 + bd;
  if ((size_t)(8 + bd + 3) <= h->dxfer_len && (p[0] & 0x3f) == 0x05) g_testWrite = (p[2] & 0x10) != 0;
}

static int disc_information(sg_io_hdr_t* h) {
  unsigned char d[34] = {0};
  put16(d, 32);
  int status = is_empty() ? 0 : 2;
  int session = is_empty() ? 0 : 3;
  d[2] = (unsigned char)((is_rw() ? 0x10 : 0) | session << 2 | status);
  d[3] = 1;
  d[4] = 1;
  d[5] = 1;
  d[6] = is_empty() ? 1 : 2;
  d[8] = is_empty() ? 0x00 : 0x20;
  if (is_empty()) {
    d[16] = 0; d[17] = 97; d[18] = 26; d[19] = 66;
    msf(d + 20, capacity());
  } else {
    memset(d + 16, 0xff, 8);
  }
  return reply(h, d, sizeof d);
}

static int read_toc(sg_io_hdr_t* h, const unsigned char* cdb) {
  int format = cdb[2] & 0x0f;
  if (!format && (cdb[9] & 0xc0)) format = cdb[9] >> 6;
  int useMsf = (cdb[1] & 0x02) != 0;
  unsigned char d[64] = {0};
  if (format == 4) { /* ATIP */
    put16(d, 26);
    d[4] = 0x80 | 0x50 | (is_rw() ? 0x01 : 0);
    d[6] = (unsigned char)(0x80 | (is_rw() ? 0x40 : 0) | 0x04);
    d[8] = 97; d[9] = 26; d[10] = 66;
    unsigned char lo[4];
    msf(lo, capacity());
    d[12] = lo[1]; d[13] = lo[2]; d[14] = lo[3];
    d[16] = (unsigned char)strtol(env("FAKESG_A1", "0x14"), NULL, 0);
    return reply(h, d, 28);
  }
  if (is_empty() || g_disc == DiscNone) return check(h, 5, 0x24, 0);
  if (format == 0) {
    unsigned char toc[4 + 8 * (MAX_TRACKS + 1)];
    memset(toc, 0, sizeof toc);
    int tracks = track_count();
    int first = cdb[6] ? cdb[6] : 1;
    int n = 0;
    unsigned char* p = toc + 4;
    for (int i = 1; i <= tracks + 1; ++i) {
      int number = i <= tracks ? i : 0xaa;
      if (number != 0xaa && number < first) continue;
      p[1] = 0x14;
      p[2] = (unsigned char)number;
      if (useMsf) msf(p + 4, track_start(i));
      else put32(p + 4, (uint32_t)track_start(i));
      p += 8;
      ++n;
    }
    put16(toc, (unsigned)(2 + 8 * n));
    toc[2] = 1;
    toc[3] = (unsigned char)tracks;
    return reply(h, toc, (size_t)(4 + 8 * n));
  }
  if (format == 1) {
    put16(d, 10);
    d[2] = 1; d[3] = 1;
    d[5] = 0x14; d[6] = 1;
    return reply(h, d, 12);
  }
  return check(h, 5, 0x24, 0);
}

static int track_information(sg_io_hdr_t* h, const unsigned char* cdb) {
  unsigned char d[36] = {0};
  long number = (long)cdb[2] << 24 | cdb[3] << 16 | cdb[4] << 8 | cdb[5];
  put16(d, 34);
  d[3] = 1;
  if (is_empty()) {
    d[2] = 1;
    d[6] = 0x40 | 0x0f;
    d[7] = 0x01;
    put32(d + 16, (uint32_t)capacity());
    put32(d + 24, (uint32_t)capacity());
  } else {
    int track = number >= 1 && number <= track_count() ? (int)number : 1;
    d[2] = (unsigned char)track;
    d[5] = 0x04;
    d[6] = 0x02;
    put32(d + 8, (uint32_t)track_start(track));
    put32(d + 24, (uint32_t)(track_start(track + 1) - track_start(track)));
  }
  return reply(h, d, sizeof d);
}

static int write10(sg_io_hdr_t* h) {
  ++g_writes;
  /* A drive's own pace: FAKESG_KBPS kilobytes per second (48x is 8467). */
  const char* pace = getenv("FAKESG_KBPS");
  if (pace && *pace && atol(pace) > 0 && h->dxfer_len) {
    long long ns = (long long)h->dxfer_len * 1000000000LL / (atol(pace) * 1024LL);
    struct timespec t = {(time_t)(ns / 1000000000LL), (long)(ns % 1000000000LL)};
    nanosleep(&t, NULL);
  }
  if (!g_testWrite) {
    g_wroteReal = 1;
    const char* out = getenv("FAKESG_OUT");
    if (out && *out && h->dxferp && h->dxfer_len) {
      FILE* f = fopen(out, "ab");
      if (f) {
        fwrite(h->dxferp, 1, h->dxfer_len, f);
        fclose(f);
      }
    }
  }
  h->resid = 0;
  return 0;
}

static int gone(void) {
  const char* after = getenv("FAKESG_GONE_AFTER");
  return after && *after && g_writes >= atol(after);
}

static int scsi(sg_io_hdr_t* h) {
  const unsigned char* cdb = h->cmdp;
  int op = cdb[0];
  int failed = 0;
  h->status = h->masked_status = h->host_status = h->driver_status = 0;
  h->sb_len_wr = 0;
  h->info = 0;
  h->resid = 0;
  h->duration = 1;
  if (gone()) {
    trace(cdb, h->cmd_len, "gone");
    errno = ENODEV;
    return -1;
  }
  int noMedium = g_disc == DiscNone;
  switch (op) {
    case 0x00: failed = noMedium ? check(h, 2, 0x3a, 0) : 0; break;
    case 0x03: {
      unsigned char d[18] = {0x70};
      d[7] = 10;
      reply(h, d, sizeof d);
      break;
    }
    case 0x12: inquiry(h); break;
    case 0x5a: failed = mode_sense(h, cdb); break;
    case 0x55: mode_select(h); break;
    case 0x01: case 0x1e: case 0xbb: case 0x54: case 0x2b: break;
    case 0x1b:
      if ((cdb[4] & 0x02) && (cdb[4] & 0x01)) load_disc(); /* reload */
      if ((cdb[4] & 0x02) && !(cdb[4] & 0x01) && getenv("FAKESG_SWAP_ON_EJECT") &&
          *getenv("FAKESG_SWAP_ON_EJECT") == '1') {
        /* ejected: the user puts the next blank disc in */
        g_disc = parse_disc(env("FAKESG_DISC", "cdr-empty"));
        store_disc();
      }
      break;
    case 0x46: {
      if (getenv("FAKESG_NOMMC") && *getenv("FAKESG_NOMMC") == '1') { failed = check(h, 5, 0x20, 0); break; }
      unsigned char d[8] = {0};
      put32(d, 4);
      d[7] = noMedium ? 0 : (is_rw() ? 0x0a : 0x09);
      reply(h, d, sizeof d);
      break;
    }
    case 0x4a: {
      unsigned char d[8] = {0};
      reply(h, d, sizeof d);
      break;
    }
    default:
      if (noMedium) { failed = check(h, 2, 0x3a, 0); break; }
      switch (op) {
        case 0x25: {
          unsigned char d[8] = {0};
          put32(d, (uint32_t)(is_empty() ? 0 : lead_out() - 1));
          put32(d + 4, 2048);
          reply(h, d, sizeof d);
          break;
        }
        case 0x51: disc_information(h); break;
        case 0x43: failed = read_toc(h, cdb); break;
        case 0x52: track_information(h, cdb); break;
        case 0x5c: {
          unsigned char d[12] = {0};
          put16(d, 10);
          put32(d + 4, 2 * 1024 * 1024);
          put32(d + 8, 1024 * 1024);
          reply(h, d, sizeof d);
          break;
        }
        case 0x5d: {
          const char* fail = getenv("FAKESG_FAIL_CUE");
          if (fail && *fail == '1') failed = check(h, 5, 0x26, 0);
          break;
        }
        case 0x2a: case 0xaa: write10(h); break;
        case 0x35: case 0x5b:
          if (g_wroteReal && is_empty()) {
            g_disc = is_rw() ? DiscCdrwWritten : DiscCdrWritten;
            store_disc();
          }
          break;
        case 0xa1:
          if (!is_rw()) { failed = check(h, 5, 0x30, 0); break; }
          g_disc = DiscCdrwEmpty;
          store_disc();
          break;
        case 0xbe:
          read_blocks(h, (long)cdb[2] << 24 | cdb[3] << 16 | cdb[4] << 8 | cdb[5],
                      (long)cdb[6] << 16 | cdb[7] << 8 | cdb[8]);
          break;
        case 0x28:
          read_blocks(h, (long)cdb[2] << 24 | cdb[3] << 16 | cdb[4] << 8 | cdb[5],
                      (long)cdb[7] << 8 | cdb[8]);
          break;
        case 0x42: case 0xb9: {
          reply(h, NULL, 0);
          break;
        }
        default: failed = check(h, 5, 0x20, 0); break;
      }
  }
  trace(cdb, h->cmd_len, failed ? "check" : "ok");
  return 0;
}

static int (*real_open)(const char*, int, ...);
static int (*real_open64)(const char*, int, ...);
static int (*real_close)(int);
static int (*real_ioctl)(int, unsigned long, ...);

static int fake_open(void) {
  const char* deny = getenv("FAKESG_DENY");
  if (deny && *deny == '1') {
    errno = EACCES;
    return -1;
  }
  if (!real_open) real_open = dlsym(RTLD_NEXT, "open");
  int fd = real_open("/dev/null", O_RDWR);
  if (fd < 0) return fd;
  g_fd = fd;
  g_testWrite = 0;
  g_wroteReal = 0;
  g_writes = 0;
  load_disc();
  return fd;
}

EXPORT int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  if (!strcmp(path, device_path())) return fake_open();
  if (!real_open) real_open = dlsym(RTLD_NEXT, "open");
  return real_open(path, flags, mode);
}

EXPORT int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  if (!strcmp(path, device_path())) return fake_open();
  if (!real_open64) real_open64 = dlsym(RTLD_NEXT, "open64");
  return real_open64(path, flags, mode);
}

EXPORT int close(int fd) {
  if (!real_close) real_close = dlsym(RTLD_NEXT, "close");
  if (fd >= 0 && fd == g_fd) g_fd = -1;
  return real_close(fd);
}

EXPORT int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if (fd >= 0 && fd == g_fd) {
    switch (request) {
      case SG_GET_VERSION_NUM: *(int*)arg = 30536; return 0;
      case SG_SET_RESERVED_SIZE: g_reserved = *(int*)arg; return 0;
      case SG_GET_RESERVED_SIZE: *(int*)arg = g_reserved; return 0;
      case SG_SET_TIMEOUT: g_timeout = *(int*)arg; return 0;
      case SG_GET_TIMEOUT: return g_timeout;
      case SG_IO: return scsi((sg_io_hdr_t*)arg);
      default: return 0;
    }
  }
  if (!real_ioctl) real_ioctl = dlsym(RTLD_NEXT, "ioctl");
  return real_ioctl(fd, request, arg);
}

/* cdrdao waits between its retries with sleep(); the emulated drive answers at once, so the
 * waits are skipped (ten retries on a missing disc would otherwise take half a minute). */
EXPORT unsigned int sleep(unsigned int seconds) {
  (void)seconds;
  return 0;
}
