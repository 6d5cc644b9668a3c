# bash completion for TPL_NAME                              -*- shell-script -*-
#
# Load it with: source <(TPL_NAME completion bash)
# Written for bash 3.2 and later; uses the bash-completion package when it is
# loaded and works without it.

# The log is a debugging aid: a file that cannot be written is left out
# without a word on the command line, and a named pipe is left out whole,
# since opening one waits until something reads it.
__TPL_FN_debug()
{
    local file=${BASH_COMP_DEBUG_FILE-}
    if [[ -n $file && ! -p $file ]]; then
        { printf '%s\n' "$*" >> "$file"; } 2>/dev/null
    fi
}

__TPL_FN_compopt()
{
    if type compopt >/dev/null 2>&1; then
        compopt "$@" 2>/dev/null
    fi
}

# Removes the quoting from a word as it was typed, as the shell would before
# running the command, but expands nothing: "$(...)", "$x" and backquotes
# stay text, so that completing a line never runs what it holds. The result
# is left in __TPL_FN_dequoted, which spares a subshell per word.
__TPL_FN_dequote()
{
    local word=$1
    if [[ $word != *[\'\"\\\$]* ]]; then
        __TPL_FN_dequoted=$word
        return
    fi
    local out='' c quote='' i=0 n=${#word}
    while (( i < n )); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=; else out+=$c; fi
        elif [[ $quote == '"' ]]; then
            if [[ $c == '"' ]]; then
                quote=
            elif [[ $c == '\' ]] && (( i + 1 < n )) && [[ ${word:i+1:1} == [\$\`\"\\] ]]; then
                i=$((i + 1))
                out+=${word:i:1}
            elif [[ $c == '\' && ${word:i+1:1} == $'\n' ]]; then
                i=$((i + 1))
            else
                out+=$c
            fi
        elif [[ $quote == '$' ]]; then
            if [[ $c == "'" ]]; then
                quote=
            elif [[ $c == '\' ]] && (( i + 1 < n )); then
                i=$((i + 1))
                c=${word:i:1}
                case $c in
                    n) out+=$'\n' ;;
                    t) out+=$'\t' ;;
                    *) out+=$c ;;
                esac
            else
                out+=$c
            fi
        else
            case $c in
                "'") quote="'" ;;
                '"') quote='"' ;;
                '\')
                    if (( i + 1 < n )); then
                        i=$((i + 1))
                        [[ ${word:i:1} == $'\n' ]] || out+=${word:i:1}
                    fi
                    ;;
                '$')
                    if [[ ${word:i+1:1} == "'" ]]; then
                        quote='$'
                        i=$((i + 1))
                    elif [[ ${word:i+1:1} != '"' ]]; then
                        out+=$c
                    fi
                    ;;
                *) out+=$c ;;
            esac
        fi
        i=$((i + 1))
    done
    __TPL_FN_dequoted=$out
}

# Where readline's own idea of the word under the cursor begins inside the
# raw word $1: after the last word-break character outside quotes, or after
# the quote that is still open. Sets __TPL_FN_lead to the unquoted text before
# that point (the candidates lose it, since readline replaces only the rest)
# and __TPL_FN_open to the open quote, if any.
__TPL_FN_word_start()
{
    local word=$1 c quote='' i=0 n=${#1} start=0 breaks=${COMP_WORDBREAKS-}
    while (( i < n )); do
        c=${word:i:1}
        if [[ -n $quote ]]; then
            if [[ $c == "$quote" ]]; then
                quote=
            elif [[ $quote == '"' && $c == '\' ]]; then
                i=$((i + 1))
            fi
        else
            case $c in
                "'" | '"')
                    quote=$c
                    ;;
                '\')
                    i=$((i + 1))
                    ;;
                *)
                    if [[ $breaks == *"$c"* ]]; then start=$((i + 1)); fi
                    ;;
            esac
        fi
        i=$((i + 1))
    done
    __TPL_FN_open=$quote
    if [[ -n $quote ]]; then
        # Readline completes the text after the quote that is still open.
        local last=$((n - 1))
        while (( last >= start )) && [[ ${word:last:1} != "$quote" ]]; do last=$((last - 1)); done
        start=$((last + 1))
    fi
    __TPL_FN_dequote "${word:0:start}"
    __TPL_FN_lead=$__TPL_FN_dequoted
}

# The line up to the cursor, cut by bytes as readline counts the cursor
# position, split at blanks outside quotes. Used when bash-completion is not
# loaded.
__TPL_FN_split_line()
{
    local line=${COMP_LINE-}
    if [[ $line == *[![:ascii:]]* ]]; then
        line=$(LC_ALL=C; printf '%s' "${COMP_LINE:0:COMP_POINT}")
    else
        line=${line:0:COMP_POINT}
    fi
    __TPL_FN_words=()
    local c quote='' word='' have='' i=0 n=${#line}
    while (( i < n )); do
        c=${line:i:1}
        if [[ -n $quote ]]; then
            word+=$c
            if [[ $c == "$quote" ]]; then
                quote=
            elif [[ $quote == '"' && $c == '\' ]] && (( i + 1 < n )); then
                i=$((i + 1))
                word+=${line:i:1}
            fi
        else
            case $c in
                ' ' | $'\t' | $'\n')
                    if [[ -n $have ]]; then __TPL_FN_words+=("$word"); fi
                    word='' have=''
                    ;;
                "'" | '"')
                    quote=$c word+=$c have=1
                    ;;
                '\')
                    word+=$c have=1
                    if (( i + 1 < n )); then
                        i=$((i + 1))
                        word+=${line:i:1}
                    fi
                    ;;
                *)
                    word+=$c have=1
                    ;;
            esac
        fi
        i=$((i + 1))
    done
    __TPL_FN_current=$word
}

# Shows active-help messages below the command line.
__TPL_FN_show_messages()
{
    if (( $# > 0 )); then
        printf '\n' >&2
        printf '%s\n' "$@" >&2
    fi
}

__TPL_FN_complete()
{
    COMPREPLY=()
    local cur cword
    local -a words
    if declare -F _get_comp_words_by_ref >/dev/null 2>&1; then
        _get_comp_words_by_ref -n =: cur words cword
    else
        __TPL_FN_split_line
        words=(${__TPL_FN_words[@]+"${__TPL_FN_words[@]}"})
        cword=${#words[@]}
        cur=$__TPL_FN_current
    fi
    cword=${cword:-0}

    __TPL_FN_dequote "${words[0]-}"
    local program=$__TPL_FN_dequoted
    case ${words[0]-} in
        '~' | '~/'*) program=$HOME${program:1} ;;
    esac
    local -a args
    args=()
    local i
    for (( i = 1; i < cword; i++ )); do
        __TPL_FN_dequote "${words[i]}"
        args+=("$__TPL_FN_dequoted")
    done
    __TPL_FN_dequote "$cur"
    local word=$__TPL_FN_dequoted

    __TPL_FN_debug "========= starting completion logic =========="
    __TPL_FN_debug "program: '$program', words: '${args[*]-}', current word: '$word'"

    local out
    out=$("$program" TPL_REQUEST ${args[@]+"${args[@]}"} "$word" 2>/dev/null)

    # The answer ends with ":" and the directive; anything else is no answer.
    local directive=0 last=${out##*$'\n'} candidates=
    case $last in
        :*[!0-9]* | :) last= ;;
        :*) directive=${last#:} ;;
        *) last= ;;
    esac
    if [[ -z $last ]]; then
        __TPL_FN_debug "no directive in the answer; falling back to the shell"
        return
    fi
    if [[ $out == *$'\n'* ]]; then candidates=${out%$'\n'*}; fi
    __TPL_FN_debug "directive: $directive"

    if (( directive & 1 )); then
        __TPL_FN_debug "error directive: offering nothing"
        __TPL_FN_compopt +o default
        return
    fi

    local -a values descs messages
    values=() descs=() messages=()
    local line
    while IFS= read -r line; do
        case $line in
            '') ;;
            "TPL_MARKER"*) messages+=("${line#"TPL_MARKER"}") ;;
            *$'\t'*) values+=("${line%%$'\t'*}") descs+=("${line#*$'\t'}") ;;
            *) values+=("$line") descs+=('') ;;
        esac
    done <<< "$candidates"

    if (( directive & 8 )); then
        __TPL_FN_debug "completing files with the extensions: ${values[*]-}"
        local entry ext
        while IFS= read -r entry; do
            [[ -n $entry ]] || continue
            if [[ -d $entry ]]; then
                COMPREPLY+=("$entry")
                continue
            fi
            for ext in ${values[@]+"${values[@]}"}; do
                if [[ $entry == *."$ext" ]]; then
                    COMPREPLY+=("$entry")
                    break
                fi
            done
        done <<< "$(compgen -f -- "$word")"
        __TPL_FN_compopt -o filenames
        return
    fi
    if (( directive & 16 )); then
        local dirs
        if (( ${#values[@]} > 0 )); then
            # Names inside another directory: readline would judge them from
            # here, so they get their "/" and quoting from us.
            __TPL_FN_debug "completing directories in: ${values[0]}"
            dirs=$(cd -- "${values[0]}" 2>/dev/null && compgen -d -- "$word")
            while IFS= read -r line; do
                [[ -n $line ]] || continue
                printf -v line '%q/' "$line"
                COMPREPLY+=("$line")
            done <<< "$dirs"
            __TPL_FN_compopt -o nospace
        else
            __TPL_FN_debug "completing directories"
            dirs=$(compgen -d -- "$word")
            while IFS= read -r line; do
                [[ -n $line ]] && COMPREPLY+=("$line")
            done <<< "$dirs"
            __TPL_FN_compopt -o filenames
        fi
        return
    fi

    # A word "--flag=va" was answered with values for what follows the "=".
    local flagPrefix=
    case $word in
        -*=*) flagPrefix=${word%%=*}= ;;
    esac
    local -a matches matchDescs
    matches=() matchDescs=()
    local value
    for (( i = 0; i < ${#values[@]}; i++ )); do
        value=${values[i]}
        if [[ -n $flagPrefix && $value != "$flagPrefix"* ]]; then value=$flagPrefix$value; fi
        if [[ $value == "$word"* ]]; then
            matches+=("$value")
            matchDescs+=("${descs[i]}")
        fi
    done
    __TPL_FN_debug "candidates: ${#values[@]}, matching the current word: ${#matches[@]}"

    if (( ${#matches[@]} == 0 )); then
        if (( directive & 4 )); then
            __TPL_FN_compopt +o default
        fi
        __TPL_FN_show_messages ${messages[@]+"${messages[@]}"}
        return
    fi
    if (( directive & 2 )); then __TPL_FN_compopt -o nospace; fi
    if (( directive & 32 )); then __TPL_FN_compopt -o nosort; fi

    # Readline replaces only the part of the word after its own word start
    # and leaves quoting to us unless a quote is still open.
    __TPL_FN_word_start "$cur"
    local entry
    for (( i = 0; i < ${#matches[@]}; i++ )); do
        entry=${matches[i]#"$__TPL_FN_lead"}
        if [[ -z $__TPL_FN_open && $entry == *[!A-Za-z0-9_./:=@%+,-]* ]]; then
            printf -v entry '%q' "$entry"
        fi
        COMPREPLY+=("$entry")
    done

    # With more than one candidate, describe them for the listing: each
    # value padded to a common width, its description in parentheses, cut to
    # the terminal, and the line filled out so that readline shows one
    # candidate a line. A lone candidate, and menu completion, which inserts
    # what it shows, get the bare values.
    if (( ${#COMPREPLY[@]} > 1 )) && [[ ${COMP_TYPE-9} != 37 && ${COMP_TYPE-9} != 42 ]]; then
        local width=0 columns=${COLUMNS:-80} desc room described=
        for (( i = 0; i < ${#matchDescs[@]}; i++ )); do
            [[ -n ${matchDescs[i]} ]] && described=1
            entry=${COMPREPLY[i]}
            if (( ${#entry} > width )); then width=${#entry}; fi
        done
        if [[ -n $described ]]; then
            for (( i = 0; i < ${#COMPREPLY[@]}; i++ )); do
                entry=${COMPREPLY[i]}
                while (( ${#entry} < width )); do entry+=' '; done
                desc=${matchDescs[i]}
                # Room for the description between "  (" and ")".
                room=$((columns - 1 - width - 4))
                if [[ -n $desc ]] && (( room > 0 )); then
                    if (( ${#desc} > room )); then
                        if (( room > 3 )); then desc=${desc:0:room-3}...; else desc=${desc:0:room}; fi
                    fi
                    entry+="  ($desc)"
                fi
                while (( ${#entry} < columns - 1 )); do entry+=' '; done
                COMPREPLY[i]=$entry
            done
        fi
    fi
    if [[ ${COMP_TYPE-9} == 63 ]]; then
        __TPL_FN_show_messages ${messages[@]+"${messages[@]}"}
    fi
}

complete -o default -F __TPL_FN_complete TPL_QNAME
