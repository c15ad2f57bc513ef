#!/usr/bin/env bash
# The layering rules the compiler does not enforce. Prints "file:line: rule: text" for each
# breach and fails when there is one.
#
# Storage: the program reaches the storage library only through core/ and model/: no other
# program source includes a storage header or names one of the library's exports (in code
# or as a name to resolve). The one exception is the loader check of app/StartUp.cpp. Tests
# and benchmarks drive the library directly and are not checked for that.
#
# Handles: above model/ an entry of a database is a _CDbEntry (model/DbEntry.h) or a path.
# No file outside storage/, core/ and model/ names one of the library's handle types (the
# opaque structs of storage/qsf5.h) or takes the library's handle out of a model object
# (storageHandle()); this holds for the tests of those folders too, which reach entries
# through the model as the program does. app/StartUp.cpp's loader check is the exception
# again; the tests' stand-ins for the library (C sources under tests/, which implement its
# interface) and benchmarks are not checked.
#
# Layers: the folders are layered in the order of $layers, each linking only the folders
# before it, so no file of a folder, its tests included, includes a header of a folder after
# it. indexer/ and capturehost/ stand apart: their files include no header of another
# folder (their tests may include testsupport/), and no other folder includes a header of
# capturehost/. testsupport/ and bench/ are the tests' and benchmarks' own and not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every exported function of the C interface, as its header declares it.
exports=$(perl -ne 'print "$1\n" if /^QSF5_API\b.*?(\w+)\s*\(/' storage/qsf5.h | sort -u)
if [ -z "$exports" ]; then
  echo "check-architecture: no exports found in storage/qsf5.h" >&2
  exit 1
fi

# The library's handle types: the structs storage/qsf5.h declares opaque.
handles=$(perl -ne 'print "$1\n" if /^\s*typedef\s+struct\s+(\w+)\s+\1\s*;/' storage/qsf5.h | sort -u)
if [ -z "$handles" ]; then
  echo "check-architecture: no handle types found in storage/qsf5.h" >&2
  exit 1
fi

allowed_export_users='^(storage|core|model)/|^app/StartUp\.cpp$'
not_program='(^|/)tests/|^bench/|^testsupport/|^build'

# Every source file, listed once for both checks below.
all=$(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' 2>/dev/null ||
  find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sed 's|^\./||')
files=$(printf '%s\n' "$all" | grep -Ev "$allowed_export_users" | grep -Ev "$not_program" || true)
handle_files=$(printf '%s\n' "$all" | grep -Ev "$allowed_export_users" | grep -Ev '^bench/|^testsupport/|^build|(^|/)tests/.*\.c$' || true)

status=0
if [ -n "$files" ]; then
  if ! EXPORTS="$exports" perl -ne '
      BEGIN { my $w = join "|", split /\n/, $ENV{EXPORTS}; $re = qr/\b($w)\b/; $bad = 0 }
      my $code = $_;
      $code =~ s/(^|\s)\/\/.*$//;   # a line comment names no export
      if (/^\s*#\s*include\s*"(storage\/[^"]+|model\/QsfCall_p\.h)"/) {
          print "$ARGV:$.: storage header outside core/ and model/: $1\n"; $bad = 1;
      } elsif ($code =~ $re) {
          print "$ARGV:$.: storage export outside core/ and model/: $1\n"; $bad = 1;
      }
      close ARGV if eof;
      END { exit $bad }' $files; then
    status=1
  fi
fi

if [ -n "$handle_files" ]; then
  if ! HANDLES="$handles" perl -ne '
      BEGIN { my $w = join "|", split /\n/, $ENV{HANDLES}; $re = qr/\b($w)\b/; $bad = 0 }
      my $code = $_;
      $code =~ s/(^|\s)\/\/.*$//;   # a line comment names no handle
      if ($code =~ $re) {
          print "$ARGV:$.: storage handle type outside core/ and model/: $1\n"; $bad = 1;
      } elsif ($code =~ /\bstorageHandle\s*\(/) {
          print "$ARGV:$.: storage handle outside core/ and model/: storageHandle()\n"; $bad = 1;
      }
      close ARGV if eof;
      END { exit $bad }' $handle_files; then
    status=1
  fi
fi

layers="storage core settings widgets model editors htmledit panes dialogs search dbview plugins app"
standalone="indexer capturehost"
if ! LAYERS="$layers" STANDALONE="$standalone" perl -ne '
    BEGIN {
        my $n = 0;
        %rank = map { $_ => $n++ } split " ", $ENV{LAYERS};
        %alone = map { $_ => 1 } split " ", $ENV{STANDALONE};
        $bad = 0;
    }
    if ($. == 1) {
        ($folder) = $ARGV =~ m{^([^/]+)/};
        $tests = $ARGV =~ m{(^|/)tests/};
    }
    if (defined $folder && /^\s*#\s*include\s*"([^"\/]+)\//) {
        my $inc = $1;
        if ($inc ne $folder) {
            if (exists $rank{$folder} && exists $rank{$inc} && $rank{$inc} > $rank{$folder}) {
                print "$ARGV:$.: layer order: $folder/ includes $inc/, which comes after it\n";
                $bad = 1;
            } elsif ($alone{$folder} && !($tests && $inc eq "testsupport")) {
                print "$ARGV:$.: standalone folder: $folder/ includes $inc/\n";
                $bad = 1;
            } elsif ($inc eq "capturehost" && exists $rank{$folder}) {
                print "$ARGV:$.: standalone folder: $folder/ includes capturehost/\n";
                $bad = 1;
            }
        }
    }
    close ARGV if eof;
    END { exit $bad }' $all; then
  status=1
fi
exit $status
