# Sourced by the scripts that fetch from the Debian archive: the entries of this machine's apt
# sources that name Debian's archive (a mirror, say), rewritten for other suites with their other
# fields (Signed-By among them) as they are.

# The apt source entries ("FILE:N") of Debian's archive whose label matches, each once.
debian_entries() {
  apt-get indextargets --format '$(SOURCESENTRY)' "Origin: Debian" "Identifier: Packages" |
    while read -r entry; do
      label=$(apt-get indextargets --format '$(LABEL)' "Sourcesentry: $entry" | head -n 1)
      if [[ $label =~ ^($1)$ ]]; then echo "$entry"; fi
    done | awk '!seen[$0]++'
}

# The suites an entry names ("bookworm bookworm-updates", say).
debian_suites() {
  apt-get indextargets --format '$(RELEASE)' "Sourcesentry: $1" | awk '!seen[$0]++' | xargs
}

# Entry FILE:N as a deb822 stanza of TYPES for SUITES, of the main component.
debian_stanza() {
  local file=${1%:*} n=${1##*:} types=$2 suites=$3
  if [[ $file == *.sources ]]; then
    # The n-th stanza (comment-only paragraphs are none).
    awk -v n="$n" -v types="$types" -v suites="$suites" 'BEGIN { RS = ""; FS = "\n" }
      { for (i = 1; i <= NF; i++) if ($i !~ /^#/) { stanza++; break } }
      stanza == n {
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^(Types|Suites|Components):/) { skip = 1; continue }
          if (skip && $i ~ /^[ \t]/) continue
          skip = 0
          if ($i !~ /^#/) print $i
        }
        print "Types: " types "\nSuites: " suites "\nComponents: main\n"
        exit
      }' "$file"
  else
    # The n-th line, "deb [options] URI suite components...", its options as fields.
    sed -n "${n}p" "$file" | awk -v types="$types" -v suites="$suites" '{
      i = 2
      if ($2 ~ /^\[/) {
        options = ""
        while (1) { options = options " " $i; if ($(i++) ~ /\]$/) break }
        gsub(/^ *\[ *| *\] *$/, "", options)
        n = split(options, pairs, " ")
        for (j = 1; j <= n; j++) {
          split(pairs[j], kv, "=")
          if (kv[1] == "signed-by") print "Signed-By: " kv[2]
          else if (kv[1] == "arch") print "Architectures: " kv[2]
          else if (kv[1] == "trusted") print "Trusted: " kv[2]
        }
      }
      print "URIs: " $i "\nTypes: " types "\nSuites: " suites "\nComponents: main\n" }'
  fi
}

# apt's proxy settings, as options for another apt: the same way out.
apt_proxy_options() {
  apt-config dump | sed -n 's/^\(Acquire::[a-z]*::Proxy[^ ]*\) "\(.*\)";$/\1 "\2"/p'
}

# The date SUITE's index at URI is valid until, where that date has passed: a snapshot of the
# archive serves a testing or unstable index past it (a stable release's index has no such date).
debian_expired() {
  local index until status=1
  index=$(mktemp)
  if /usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "$1/dists/$2/InRelease" \
    "$index" >/dev/null 2>&1; then
    until=$(sed -n 's/^Valid-Until: //p' "$index" | head -n 1)
    if [ -n "$until" ] && [ "$(date -d "$until" +%s)" -lt "$(date +%s)" ]; then
      echo "$until"
      status=0
    fi
  fi
  rm -f "$index"
  return $status
}
