# fish completion for TPL_NAME                              -*- shell-script -*-
#
# Load it with: TPL_NAME completion fish | source

# The log is a debugging aid: a file that cannot be written is left out
# without a word on the command line, and a named pipe is left out whole,
# since opening one waits until something reads it. fish reports a file it
# cannot open or write on its own standard error, whatever the redirections
# say, so an outside program does the writing.
function __TPL_FN_debug
    set -l file "$BASH_COMP_DEBUG_FILE"
    if test -n "$file"; and not test -p "$file"
        printf '%s\n' "$argv" | command tee -a -- "$file" >/dev/null 2>/dev/null
    end
end

# Whether $argv[2] begins with $argv[1], compared as text: no wildcards.
function __TPL_FN_has_prefix
    set -l length (string length -- "$argv[1]")
    test "$length" -eq 0; and return 0
    set -l head (string sub -l $length -- "$argv[2]")
    test "$head" = "$argv[1]"
end

function __TPL_FN_has_suffix
    set -l length (string length -- "$argv[1]")
    set -l tail (string sub -s -$length -- "$argv[2]")
    test "$tail" = "$argv[1]"
end

# Whether bit $argv[2] is set in directive $argv[1].
function __TPL_FN_bit
    test (math "floor($argv[1] / $argv[2]) % 2") -eq 1
end

# Asks the program for the candidates of the line up to the cursor and
# leaves them in __TPL_FN_results. Both completion entries below call this,
# so the answer is kept for the line and working directory it was for.
function __TPL_FN_prepare_completions
    set -l line (commandline -cp) $PWD
    if set -q __TPL_FN_cache_key; and test "$__TPL_FN_cache_key" = "$line"
        return 0
    end
    set -g __TPL_FN_cache_key "$line"
    set -g __TPL_FN_results
    set -e __TPL_FN_keep_order

    __TPL_FN_debug "========= starting completion logic =========="
    # The tokens come without their quoting and unexpanded: "$(...)" stays
    # text and is never run.
    set -l tokens (commandline -opc)
    set -l current (commandline -ct | string unescape)[1]
    set -l program $tokens[1]
    if test "$program" = '~'; or string match -q -- '~/*' "$program"
        set program $HOME(string sub -s 2 -- $program)
    end
    __TPL_FN_debug "program: '$program', words: '$tokens[2..-1]', current word: '$current'"

    set -lx TPL_ACTIVE_HELP_VAR 0
    set -l answer ($program TPL_REQUEST $tokens[2..-1] "$current" 2>/dev/null)

    # The answer ends with ":" and the directive; anything else is no answer.
    set -l directive (string match -r -- '^:([0-9]+)$' "$answer[-1]")[2]
    if test -z "$directive"
        __TPL_FN_debug "no directive in the answer; completing files"
        set -g __TPL_FN_results (__fish_complete_path "$current")
        return 0
    end
    set -e answer[-1]
    __TPL_FN_debug "directive: $directive"

    if __TPL_FN_bit $directive 1
        __TPL_FN_debug "error directive: offering nothing"
        return 0
    end
    if __TPL_FN_bit $directive 32
        set -g __TPL_FN_keep_order 1
    end

    set -l values
    for line in $answer
        if test -z "$line"; or string match -q -- 'TPL_MARKER*' "$line"
            continue
        end
        set -a values $line
    end

    if __TPL_FN_bit $directive 8
        __TPL_FN_debug "completing files with the extensions: $values"
        for path in (__fish_complete_path "$current")
            set -l name (string split -m 1 \t -- $path)[1]
            if string match -q -- '*/' "$name"
                set -ga __TPL_FN_results $path
                continue
            end
            for ext in $values
                if __TPL_FN_has_suffix ".$ext" "$name"
                    set -ga __TPL_FN_results $path
                    break
                end
            end
        end
        return 0
    end
    if __TPL_FN_bit $directive 16
        if set -q values[1]
            set -l dir (string trim -r -c / -- $values[1])/
            __TPL_FN_debug "completing directories in: $dir"
            for path in (__fish_complete_directories "$dir$current")
                set -ga __TPL_FN_results (string sub -s (math (string length -- "$dir") + 1) -- $path)
            end
        else
            __TPL_FN_debug "completing directories"
            set -g __TPL_FN_results (__fish_complete_directories "$current")
        end
        return 0
    end

    # A word "--flag=va" was answered with values for what follows the "=".
    set -l flagPrefix
    if string match -q -- '-*=*' "$current"
        set flagPrefix (string split -m 1 = -- "$current")[1]=
    end
    for line in $values
        set -l value (string split -m 1 \t -- $line)
        if test -n "$flagPrefix"; and not __TPL_FN_has_prefix "$flagPrefix" "$value[1]"
            set line "$flagPrefix$line"
            set value[1] "$flagPrefix$value[1]"
        end
        if __TPL_FN_has_prefix "$current" "$value[1]"
            set -ga __TPL_FN_results $line
        end
    end
    __TPL_FN_debug "candidates: "(count $values)", matching the current word: "(count $__TPL_FN_results)

    if not set -q __TPL_FN_results[1]; and not __TPL_FN_bit $directive 4
        __TPL_FN_debug "nothing matches; completing files"
        set -g __TPL_FN_results (__fish_complete_path "$current")
    end
    return 0
end

# A fresh answer for every completion; the key only spares the second entry
# a second call of the program.
function __TPL_FN_clear_cache --on-event fish_prompt
    set -e __TPL_FN_cache_key
end

complete -c TPL_QNAME -e
complete -c TPL_QNAME -f -n '__TPL_FN_prepare_completions; and not set -q __TPL_FN_keep_order' -a '$__TPL_FN_results'
complete -c TPL_QNAME -f -k -n '__TPL_FN_prepare_completions; and set -q __TPL_FN_keep_order' -a '$__TPL_FN_results'
